/*
 * A dialog over one DBGrid that shows, hides and reorders its columns and keeps named column
 * layouts. Impostazioni and lbImpostazioni are kept row for row: entry 0, "Tutti", is built from
 * the grid in the constructor, and the rest come from the settings file through
 * columnlayouts::Load. Execute runs FormShow, which fills cbColonne from the grid with Widths as a
 * parallel list, then runs the dialog. The menu commands edit the check list and the layouts in
 * memory, and bOKClick stores layouts 1 onwards and applies the list's order, visibility and
 * widths to the grid. Fields that leftOut names never appear in the list.
 */
#include "browse/ColumnLayoutWindow.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The name given when the user enters an empty one.
const QString kDefaultName = QStringLiteral("Colonne");

QAction *menuAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

TFColonne::TFColonne(DBGrid &grid, QWidget *parent) : PlacedDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("FColonne"));
    setWindowTitle(QStringLiteral("Nascondi colonne"));

    auto *columns = new QGroupBox(QStringLiteral("Colonne"), this);
    cbColonne = new QListWidget(columns);
    cbColonne->setObjectName(QStringLiteral("cbColonne"));
    (new QVBoxLayout(columns))->addWidget(cbColonne);
    auto *layouts = new QGroupBox(QStringLiteral("Impostazioni"), this);
    lbImpostazioni = new QListWidget(layouts);
    lbImpostazioni->setObjectName(QStringLiteral("lbImpostazioni"));
    (new QVBoxLayout(layouts))->addWidget(lbImpostazioni);

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    bAnnulla->setObjectName(QStringLiteral("bAnnulla"));
    // Neither button becomes the default on focus, so Enter in a list does not press one.
    bOK->setAutoDefault(false);
    bAnnulla->setAutoDefault(false);

    layOutPanes(columns, layouts, {}, {bOK, bAnnulla});

    pmColonne = new QMenu(this);
    pmColonne->setObjectName(QStringLiteral("pmColonne"));
    connect(menuAction(pmColonne, "Selezionatutto1", QStringLiteral("Seleziona &tutto")), &QAction::triggered, this,
            &TFColonne::Selezionatutto1Click);
    connect(menuAction(pmColonne, "Invertiselezione1", QStringLiteral("&Inverti selezione")), &QAction::triggered, this,
            &TFColonne::Invertiselezione1Click);
    pmColonne->addSeparator();
    connect(menuAction(pmColonne, "Salvaimpostazioni1", QStringLiteral("&Salva impostazioni...")), &QAction::triggered,
            this, &TFColonne::Salvaimpostazioni1Click);

    pmImposta = new QMenu(this);
    pmImposta->setObjectName(QStringLiteral("pmImposta"));
    connect(menuAction(pmImposta, "Utilizza1", QStringLiteral("&Utilizza")), &QAction::triggered, this,
            &TFColonne::Utilizza1Click);
    connect(menuAction(pmImposta, "Salvaimpostazioni2", QStringLiteral("&Salva impostazioni...")), &QAction::triggered,
            this, &TFColonne::Salvaimpostazioni1Click);
    pmImposta->addSeparator();
    connect(menuAction(pmImposta, "Cancella1", QStringLiteral("&Cancella")), &QAction::triggered, this,
            &TFColonne::Cancella1Click);
    connect(menuAction(pmImposta, "Rinomina1", QStringLiteral("&Rinomina...")), &QAction::triggered, this,
            &TFColonne::Rinomina1Click);

    for (QListWidget *list : {cbColonne, lbImpostazioni})
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbColonne, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmColonne->popup(cbColonne->viewport()->mapToGlobal(p)); });
    connect(lbImpostazioni, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmImposta->popup(lbImpostazioni->viewport()->mapToGlobal(p)); });
    // A double click on a layout applies it like "&Utilizza".
    connect(lbImpostazioni, &QListWidget::itemDoubleClicked, this, &TFColonne::Utilizza1Click);
    connect(bOK, &QPushButton::clicked, this, &TFColonne::bOKClick);
    connect(bAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    // "Tutti": the grid as the program started it, left-out columns excepted.
    m_columnCount = m_grid.ColumnCount();
    // Sized to every grid column and filled from the front with the columns not left out. A grid
    // of 10 columns with 2 left out fills slots 0 to 7; slots 8 and 9 keep an empty caption, width
    // -1 and hidden.
    TImposta tutti{QStringLiteral("Tutti"),
                   AListaCampi(size_t(m_columnCount), TListaCampi{QString(), QString(), -1, false})};
    size_t k = 0;
    for (int p = 0; p < m_columnCount; ++p) {
        const DBGridColumn c = m_grid.Column(p);
        if (!leftOut(c.FieldName))
            tutti.Colonne[k++] = {c.FieldName, c.Title, c.Width, true};
    }
    Impostazioni << tutti;
    lbImpostazioni->addItem(tutti.Nome);
    loadLayouts();
}

bool TFColonne::leftOut(const QString &field) const
{
    return IsCommerceField(field);
}

void TFColonne::loadLayouts()
{
    // Entry 0 ("Tutti") stays; every other layout and its list row is dropped and read again.
    while (Impostazioni.size() > 1)
        Impostazioni.removeLast();
    while (lbImpostazioni->count() > 1)
        delete lbImpostazioni->takeItem(1);
    for (const TImposta &l : columnlayouts::Load(settingsFile(), Impostazioni[0].Colonne, m_columnCount)) {
        Impostazioni << l;
        lbImpostazioni->addItem(l.Nome);
    }
    // One -1 per list row, so no width is applied until a layout sets one.
    Widths.clear();
    for (int i = 0; i < cbColonne->count(); ++i)
        Widths << -1;
}

void TFColonne::FormShow()
{
    // The exception leaves the dialog unshown; Nascondicolonne1Click swallows it.
    if (m_grid.ColumnCount() != m_columnCount)
        throw std::runtime_error("Errore interno 0001: numero di colonne alterato.");
    cbColonne->clear();
    Widths.clear();
    for (int p = 0; p < m_grid.ColumnCount(); ++p) {
        const DBGridColumn c = m_grid.Column(p);
        if (leftOut(c.FieldName))
            continue;
        auto *item = new QListWidgetItem(c.Title, cbColonne);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.Visible ? Qt::Checked : Qt::Unchecked);
        // A hidden column reads as 0 wide: keep the width it will show with.
        Widths << (c.Visible ? c.Width : -1);
    }
    // No layout is selected at opening, so "Utilizza", "Rinomina" and "Cancella" do nothing until
    // one is picked.
    lbImpostazioni->setCurrentRow(-1);
    lbImpostazioni->clearSelection();
}

int TFColonne::Execute()
{
    FormShow();
    return exec();
}

void TFColonne::Selezionatutto1Click()
{
    for (int i = 0; i < cbColonne->count(); ++i)
        cbColonne->item(i)->setCheckState(Qt::Checked);
}

void TFColonne::Invertiselezione1Click()
{
    for (int i = 0; i < cbColonne->count(); ++i) {
        QListWidgetItem *item = cbColonne->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Only captions and check states of two rows are swapped; the item objects stay in place.
void TFColonne::exchange(int a, int b)
{
    QListWidgetItem *x = cbColonne->item(a);
    QListWidgetItem *y = cbColonne->item(b);
    const QString text = x->text();
    const Qt::CheckState state = x->checkState();
    x->setText(y->text());
    x->setCheckState(y->checkState());
    y->setText(text);
    y->setCheckState(state);
}

void TFColonne::Utilizza1Click()
{
    const int selected = lbImpostazioni->currentRow();
    if (selected < 0 || selected >= Impostazioni.size())
        return;
    const AListaCampi entries = Impostazioni[selected].Colonne;
    // Layouts hold captions, not field names, and captions are matched with case ignored.
    auto find = [this](const QString &title) {
        for (int j = 0; j < cbColonne->count(); ++j)
            if (cbColonne->item(j)->text().compare(title, Qt::CaseInsensitive) == 0)
                return j;
        return -1;
    };
    for (int j = 0; j < cbColonne->count(); ++j)
        cbColonne->item(j)->setCheckState(Qt::Unchecked);
    for (const TListaCampi &e : entries)
        if (!e.Titolo.isEmpty())
            if (const int j = find(e.Titolo); j >= 0)
                cbColonne->item(j)->setCheckState(Qt::Checked);
    for (int i = 0; i < int(entries.size()); ++i) {
        const TListaCampi &e = entries[size_t(i)];
        const int j = e.Titolo.isEmpty() ? -1 : find(e.Titolo);
        if (j < 0)
            continue;
        cbColonne->item(j)->setCheckState(e.Visibile ? Qt::Checked : Qt::Unchecked);
        if (i < Widths.size())
            Widths[i] = e.Larghezza;
        if (j != i && i < cbColonne->count())
            exchange(j, i);
    }
}

void TFColonne::Salvaimpostazioni1Click()
{
    const std::optional<QString> answer =
        userDialogs().input(QStringLiteral("Salva impostazioni"), QStringLiteral("Nome:"), QString());
    // A cancelled prompt saves nothing.
    if (!answer)
        return;
    TImposta layout{answer->isEmpty() ? kDefaultName : *answer,
                    AListaCampi(size_t(m_columnCount), TListaCampi{QString(), QString(), -1, false})};
    // A snapshot of the list as it stands: caption, pending width and check. The field name stays
    // empty.
    for (int k = 0; k < cbColonne->count() && size_t(k) < layout.Colonne.size(); ++k)
        layout.Colonne[size_t(k)] = {QString(), cbColonne->item(k)->text(), Widths.value(k, -1),
                                     cbColonne->item(k)->checkState() == Qt::Checked};
    for (int i = 0; i < Impostazioni.size(); ++i) {
        // Names are compared with case ignored, from entry 0 on. A name equal to "Tutti" replaces
        // that entry in memory only, since bOKClick stores from entry 1.
        if (Impostazioni[i].Nome.compare(layout.Nome, Qt::CaseInsensitive) == 0) {
            Impostazioni[i] = layout;
            lbImpostazioni->item(i)->setText(layout.Nome);
            return;
        }
    }
    Impostazioni << layout;
    lbImpostazioni->addItem(layout.Nome);
}

void TFColonne::Rinomina1Click()
{
    const int selected = lbImpostazioni->currentRow();
    // Entry 0 ("Tutti") can be neither renamed nor deleted.
    if (selected <= 0 || selected >= Impostazioni.size())
        return;
    const std::optional<QString> answer = userDialogs().input(
        QStringLiteral("Rinomina impostazioni"), QStringLiteral("Nuovo nome:"), Impostazioni[selected].Nome);
    if (!answer)
        return;
    Impostazioni[selected].Nome = answer->isEmpty() ? kDefaultName : *answer;
    lbImpostazioni->item(selected)->setText(Impostazioni[selected].Nome);
}

void TFColonne::Cancella1Click()
{
    const int selected = lbImpostazioni->currentRow();
    if (selected <= 0 || selected >= Impostazioni.size())
        return;
    Impostazioni.removeAt(selected);
    delete lbImpostazioni->takeItem(selected);
}

void TFColonne::bOKClick()
{
    // Errors of the settings file are swallowed: the grid still takes the list.
    columnlayouts::Store(settingsFile(), Impostazioni.mid(1));
    // Each list row P takes the grid column with the same caption (exact match) found at P or
    // later. Earlier rows already filled positions 0 to P-1, so searching from P suffices.
    // Left-out columns are never matched and end up after the listed ones.
    for (int p = 0; p < cbColonne->count(); ++p) {
        const QListWidgetItem *item = cbColonne->item(p);
        for (int c = p; c < m_grid.ColumnCount(); ++c) {
            if (m_grid.Column(c).Title != item->text())
                continue;
            if (c != p)
                m_grid.MoveColumn(c, p);
            m_grid.SetColumnVisible(p, item->checkState() == Qt::Checked);
            // -1 means no width was chosen, and the column keeps its own.
            if (Widths.value(p, -1) != -1)
                m_grid.SetColumnWidth(p, Widths[p]);
            break;
        }
    }
    accept();
}

void TFColonne::done(int result)
{
    // Anything but OK drops the unsaved changes to the layouts.
    if (result != QDialog::Accepted)
        loadLayouts();
    PlacedDialog::done(result);
}
