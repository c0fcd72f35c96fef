/*
 * Provides the dialog where the user picks the columns to export and sets their order. Two lists
 * are filled from the grid's columns, with commerce fields left out: available captions are kept
 * sorted, and chosen ones are kept in export order. A double-click moves a caption across. The
 * chosen list is reordered by mouse dragging through its own press, move, release and paint
 * handlers rather than Qt's drag-and-drop. The two fill buttons rebuild both lists from the
 * defaults or from the grid, and OK turns the chosen captions into Lista.
 */
#include "reports/ui/ExportListWindow.h"

#include "core/Config.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Entries drawn with their text inset 3 pixels, "Ay" plus 5 pixels high.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds the 3-pixel inset to the width. The height depends only on the font, so with uniform
    // item sizes every row is the same: an "Ay" box 15 pixels high gives 20.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width() + 3, option.fontMetrics.boundingRect(QStringLiteral("Ay")).height() + 5};
    }
    // Draws only the highlight or base fill and the text.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
    }
};

} // namespace

ExportListBox::ExportListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new EntryDelegate(this));
    setUniformItemSizes(true);
}

// The base handler runs first so the click still selects. A drag source is kept only for the left
// button over an entry, since indexAt on empty space gives row -1.
void ExportListBox::mousePressEvent(QMouseEvent *e)
{
    QListWidget::mousePressEvent(e);
    m_dragging = false;
    m_from = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()).row() : -1;
    m_pressAt = e->position().toPoint();
}

void ExportListBox::mouseMoveEvent(QMouseEvent *e)
{
    // Without a source, or with the left button released, the list behaves as usual.
    if (m_from < 0 || !(e->buttons() & Qt::LeftButton)) {
        QListWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint at = e->position().toPoint();
    // Once a source is set, moves never reach the base handler, so the selection does not sweep. A
    // move shorter than the platform's drag distance is ignored.
    if (!m_dragging && (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    const int over = indexAt(at).row();
    // The view repaints only when the target row changes. Over empty space the target becomes -1
    // and no marker is drawn.
    if (over != m_over) {
        m_over = over;
        viewport()->update();
    }
}

void ExportListBox::mouseReleaseEvent(QMouseEvent *e)
{
    // State is cleared before any move, so the marker disappears whatever follows.
    const bool dropped = m_dragging && e->button() == Qt::LeftButton;
    const int from = m_from, to = m_over;
    m_dragging = false;
    m_from = m_over = -1;
    viewport()->update();
    // A drop moves the entry to the target's index. From 1 to 3 in A,B,C,D,E, taking B leaves
    // A,C,D,E, and inserting at 3 gives A,C,D,B,E, after D as the marker showed; from 3 to 1 gives
    // A,D,B,C,E. The base release is skipped, so the drop does not change the selection again.
    if (dropped && to >= 0 && to != from) {
        QListWidgetItem *item = takeItem(from);
        insertItem(to, item);
        setCurrentRow(to);
        return;
    }
    QListWidget::mouseReleaseEvent(e);
}

void ExportListBox::paintEvent(QPaintEvent *e)
{
    QListWidget::paintEvent(e);
    if (!m_dragging || m_over < 0)
        return;
    const QRect r = visualRect(model()->index(m_over, 0));
    QPainter p(viewport());
    // At the bottom edge when the dragged entry comes from above, else at the top.
    const int y = m_from < m_over ? r.bottom() - 1 : r.top();
    p.fillRect(QRect(r.left(), y, r.width(), 2), QColor(0, 0, 128));
}

TFLista::TFLista(std::function<std::vector<GridColumnInfo>()> grid, QWidget *parent)
    : PlacedDialog(parent), m_grid(std::move(grid))
{
    setObjectName(QStringLiteral("FLista"));
    setWindowTitle(QStringLiteral("Dati da esportare"));

    auto *available = new QGroupBox(QStringLiteral("Colonne disponibili"), this);
    lbDisponibili = new QListWidget(available);
    lbDisponibili->setObjectName(QStringLiteral("lbDisponibili"));
    // The available list sorts itself, while the chosen list keeps insertion order, which is the
    // export order.
    lbDisponibili->setSortingEnabled(true);
    (new QVBoxLayout(available))->addWidget(lbDisponibili);

    auto *chosen = new QGroupBox(QStringLiteral("Lista"), this);
    lbLista = new ExportListBox(chosen);
    lbLista->setObjectName(QStringLiteral("lbLista"));
    (new QVBoxLayout(chosen))->addWidget(lbLista);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default when it takes focus.
        b->setAutoDefault(false);
        return b;
    };
    bOK = button("bOK", QStringLiteral("OK"));
    bAnnulla = button("bAnnulla", QStringLiteral("Annulla"));
    bPredefinita = button("bPredefinita", QStringLiteral("Predefinita"));
    bGriglia = button("bGriglia", QStringLiteral("Come griglia attuale"));

    layOutPanes(available, chosen, {bPredefinita, bGriglia}, {bOK, bAnnulla});

    // A double-click moves the caption across: its text is added on the other side and the
    // original item is deleted.
    connect(lbDisponibili, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        lbLista->addItem(item->text());
        delete lbDisponibili->takeItem(lbDisponibili->row(item));
    });
    connect(lbLista, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        addAvailable(item->text());
        delete lbLista->takeItem(lbLista->row(item));
    });
    connect(bOK, &QPushButton::clicked, this, &TFLista::bOKClick);
    connect(bAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPredefinita, &QPushButton::clicked, this, &TFLista::PredefinitaClick);
    connect(bGriglia, &QPushButton::clicked, this, &TFLista::ComeGrigliaClick);

    // The window opens showing the default list.
    PredefinitaClick();
}

// Asks the grid again on each call and drops commerce fields, so both fill buttons follow the
// grid's current columns.
std::vector<GridColumnInfo> TFLista::listedColumns() const
{
    std::vector<GridColumnInfo> out;
    for (const GridColumnInfo &c : m_grid())
        if (!IsCommerceField(c.field))
            out.push_back(c);
    return out;
}

void TFLista::addAvailable(const QString &caption)
{
    lbDisponibili->addItem(caption);
}

// Every grid caption goes to the available list first. Each default entry except ALTRI and
// commerce fields is then appended to the chosen list by its title and removed from the available
// list by exact title match. A default title that matches no grid column is still listed as
// chosen.
void TFLista::PredefinitaClick()
{
    lbDisponibili->clear();
    lbLista->clear();
    for (const GridColumnInfo &c : listedColumns())
        addAvailable(c.title);
    for (const TListaCampi &e : exportlist::Defaults()) {
        if (e.Campo == QLatin1String("ALTRI") || IsCommerceField(e.Campo))
            continue;
        lbLista->addItem(e.Titolo);
        for (QListWidgetItem *item : lbDisponibili->findItems(e.Titolo, Qt::MatchExactly))
            delete lbDisponibili->takeItem(lbDisponibili->row(item));
    }
}

// Visible columns go to the chosen list in grid order, and hidden ones go to the available list.
void TFLista::ComeGrigliaClick()
{
    lbDisponibili->clear();
    lbLista->clear();
    for (const GridColumnInfo &c : listedColumns()) {
        if (c.visible)
            lbLista->addItem(c.title);
        else
            addAvailable(c.title);
    }
}

// Lista gets one default entry per grid column plus one, then the chosen captions in order with an
// empty field name; AUTORI is followed by an ALTRI entry, which the extra slot leaves room for.
// With three grid columns and TITOLO, AUTORI, PREZZO chosen, Lista holds TITOLO, AUTORI, ALTRI,
// PREZZO. Captions beyond the size are dropped, and unused slots stay default.
void TFLista::bOKClick()
{
    Lista.assign(m_grid().size() + 1, TListaCampi{});
    size_t k = 0;
    for (int i = 0; i < lbLista->count() && k < Lista.size(); ++i) {
        const QString caption = lbLista->item(i)->text();
        Lista[k++] = {QString(), caption, -1, false};
        if (caption == QLatin1String("AUTORI") && k < Lista.size())
            Lista[k++] = {QString(), QStringLiteral("ALTRI"), -1, false};
    }
    accept();
}
