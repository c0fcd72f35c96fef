/*
 * Keeps one frameless line edit over each header section. The header's signals drive the row:
 * resizes, moves and geometry changes reposition the boxes through place. A change in section
 * count runs sync, which adds boxes at once and defers removals to trim. m_texts holds the typed
 * text for each logical column apart from the boxes, so a newly created box starts with its
 * column's earlier text.
 */
#include "widgets/GridFilterRow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

GridFilterRow::GridFilterRow(QHeaderView *header, QWidget *parent) : QWidget(parent), m_header(header)
{
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::place);
    connect(header, &QHeaderView::sectionCountChanged, this, &GridFilterRow::sync);
    // The row takes the preferred height of a default line edit, so the boxes fit.
    setFixedHeight(QLineEdit().sizeHint().height());
}

QStringList GridFilterRow::texts() const
{
    // Texts beyond the header's column count are kept but not reported.
    return m_texts.mid(0, m_header->count());
}

QString GridFilterRow::text(int column) const
{
    return m_texts.value(column);
}

void GridFilterRow::setText(int column, const QString &text)
{
    if (column < 0)
        return;
    // Pads with empty texts so a column's text can be stored before its box exists.
    while (m_texts.size() <= column)
        m_texts << QString();
    m_texts[column] = text;
    if (size_t(column) < m_edits.size())
        m_edits[size_t(column)]->setText(text);
}

void GridFilterRow::clearTexts()
{
    m_texts.clear();
    for (QLineEdit *e : m_edits)
        e->clear();
}

QLineEdit *GridFilterRow::editor(int column) const
{
    return column >= 0 && column < m_header->count() && size_t(column) < m_edits.size() ? m_edits[size_t(column)]
                                                                                        : nullptr;
}

void GridFilterRow::sync()
{
    const size_t n = size_t(m_header->count());
    // The header usually grows back before control returns to the loop, and
    // the same boxes (the focused one included) then serve again.
    if (m_edits.size() > n && !m_trimPending) {
        m_trimPending = true;
        // One pending trim is enough; the flag stops each shrink from queueing another.
        QTimer::singleShot(0, this, &GridFilterRow::trim);
    }
    while (m_edits.size() < n) {
        auto *e = new QLineEdit(this);
        e->setFrame(false);
        e->setObjectName(QStringLiteral("filter%1").arg(m_edits.size()));
        // The column index is captured by value, so each box writes only its own slot in m_texts.
        const int column = int(m_edits.size());
        e->setText(m_texts.value(column));
        connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) { setText(column, t); });
        e->installEventFilter(this);
        e->show();
        m_edits.push_back(e);
    }
    place();
}

bool GridFilterRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only Enter in one of this row's boxes is consumed; any other key or object goes to
            // the default handling.
            const auto it = std::find(m_edits.begin(), m_edits.end(), watched);
            if (it != m_edits.end()) {
                emit applyRequested(int(it - m_edits.begin()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridFilterRow::trim()
{
    m_trimPending = false;
    const size_t n = size_t(m_header->count());
    // The count is read again at trim time, so boxes the header has grown back into are kept.
    while (m_edits.size() > n) {
        QLineEdit *e = m_edits.back();
        m_edits.pop_back();
        disconnect(e, nullptr, this, nullptr);
        e->hide();
        // Deferred even here: a message box shown from a box's Enter runs this timer.
        e->deleteLater();
    }
}

void GridFilterRow::place()
{
    // The difference between the header's and this row's x positions, added to section positions
    // so the boxes line up with the header sections.
    const int offset = m_header->x() - x();
    const size_t n = std::min(m_edits.size(), size_t(m_header->count()));
    for (size_t i = 0; i < n; ++i) {
        QLineEdit *e = m_edits[i];
        const int logical = int(i);
        // Boxes are indexed by logical column; sectionViewportPosition follows moved sections and
        // horizontal scrolling.
        if (m_header->isSectionHidden(logical)) {
            e->hide();
            continue;
        }
        const int pos = m_header->sectionViewportPosition(logical) + offset;
        e->setGeometry(pos, 0, m_header->sectionSize(logical), height());
        e->show();
    }
}
