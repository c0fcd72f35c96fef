/*
 * Keyword filter tool window. gParole lists the keywords of DSParole read-only. sgCerca is a
 * one-column table whose row 0 is a bold header; each later row holds a chosen word with its
 * keyword ID in Qt::UserRole. The arrow buttons, or a double-click, add and remove rows. "Filtra"
 * turns the chosen IDs into the PAROLE macro and KeywordCondition through BrowseFilters, reopens
 * the browse and sets m_applied. Showing the window clears m_applied and places it once. Closing
 * saves its position, undoes an applied filter and emits closed.
 */
#include "browse/KeywordWindow.h"

#include "browse/logic/BrowseFilters.h"
#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"
#include "widgets/GridHelpers.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFParole::TFParole(TArc &arc, QWidget *parent) : QWidget(parent, Qt::Tool), m_arc(arc)
{
    setObjectName(QStringLiteral("FParole"));
    setWindowTitle(QStringLiteral("Parole chiave"));

    gParole = new DBGrid(this);
    gParole->setObjectName(QStringLiteral("gParole"));
    gParole->SetDataSource(&m_arc.DSParole);
    gParole->SetColumns({DBGridColumn(QStringLiteral("PAROLA"), QStringLiteral("Parole disponibili"), 160)});
    gParole->SetReadOnly(true);
    gParole->SetRowSelect(true);
    WheelGrid(gParole);

    sgCerca = new QTableWidget(1, 1, this);
    sgCerca->setObjectName(QStringLiteral("sgCerca"));
    sgCerca->horizontalHeader()->hide();
    sgCerca->verticalHeader()->hide();
    sgCerca->horizontalHeader()->setStretchLastSection(true);
    // Users cannot type into sgCerca; rows change only through the include and exclude handlers.
    sgCerca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCerca->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCerca->setSelectionMode(QAbstractItemView::SingleSelection);
    // The header carries only ItemIsEnabled, so it cannot be selected. ChosenIds and
    // sbParoleEscludiClick both skip row 0.
    auto *header = new QTableWidgetItem(QStringLiteral("Da cercare"));
    header->setFlags(Qt::ItemIsEnabled);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    sgCerca->setItem(0, 0, header);

    sbParoleIncludi = new QToolButton(this);
    sbParoleIncludi->setObjectName(QStringLiteral("sbParoleIncludi"));
    sbParoleIncludi->setText(QStringLiteral(">"));
    sbParoleEscludi = new QToolButton(this);
    sbParoleEscludi->setObjectName(QStringLiteral("sbParoleEscludi"));
    sbParoleEscludi->setText(QStringLiteral("<"));

    rbOR = new QRadioButton(QStringLiteral("almeno una"), this);
    rbOR->setObjectName(QStringLiteral("rbOR"));
    rbOR->setChecked(true);
    rbAND = new QRadioButton(QStringLiteral("tutte"), this);
    rbAND->setObjectName(QStringLiteral("rbAND"));
    bFiltra = new QPushButton(QStringLiteral("Filtra"), this);
    bFiltra->setObjectName(QStringLiteral("bFiltra"));
    bChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    bChiudi->setObjectName(QStringLiteral("bChiudi"));

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sbParoleIncludi);
    buttons->addWidget(sbParoleEscludi);
    buttons->addStretch(1);
    auto *layout = new QGridLayout(this);
    layout->addWidget(gParole, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(sgCerca, 0, 2);
    layout->addWidget(rbOR, 1, 0);
    layout->addWidget(rbAND, 2, 0);
    layout->addWidget(bFiltra, 1, 2);
    layout->addWidget(bChiudi, 2, 2);
    layout->setRowStretch(0, 1);

    connect(sbParoleIncludi, &QToolButton::clicked, this, &TFParole::sbParoleIncludiClick);
    // A double-click on either list does the same as the matching arrow button.
    connect(gParole, &QAbstractItemView::doubleClicked, this, &TFParole::sbParoleIncludiClick);
    connect(sbParoleEscludi, &QToolButton::clicked, this, &TFParole::sbParoleEscludiClick);
    connect(sgCerca, &QTableWidget::cellDoubleClicked, this, &TFParole::sbParoleEscludiClick);
    connect(bFiltra, &QPushButton::clicked, this, &TFParole::bFiltraClick);
    connect(bChiudi, &QPushButton::clicked, this, &QWidget::close);

    // Resizable in height only.
    resize(420, 320);
    // resize sets the height to 320, while the width stays fixed at 420.
    setFixedWidth(420);
}

void TFParole::sbParoleIncludiClick()
{
    DataSet &t = m_arc.TParole;
    // No check is made for a word already listed, so picking it twice adds two rows with the same
    // ID.
    if (!t.Active() || t.IsEmpty())
        return;
    auto *item = new QTableWidgetItem(t.FieldByName(QStringLiteral("PAROLA")).AsString());
    // ChosenIds reads back the ID stored here.
    item->setData(Qt::UserRole, t.FieldByName(QStringLiteral("ID")).AsInteger());
    const int row = sgCerca->rowCount();
    sgCerca->insertRow(row);
    sgCerca->setItem(row, 0, item);
}

void TFParole::sbParoleEscludiClick()
{
    const int row = sgCerca->currentRow();
    // currentRow is -1 with no current row and 0 on the header; in both cases nothing is removed.
    if (row > 0)
        sgCerca->removeRow(row);
}

QList<int> TFParole::ChosenIds() const
{
    QList<int> ids;
    // Example: header, "storia" (ID 7), "arte" (ID 3) gives [7, 3].
    for (int r = 1; r < sgCerca->rowCount(); ++r)
        ids << sgCerca->item(r, 0)->data(Qt::UserRole).toInt();
    return ids;
}

void TFParole::bFiltraClick()
{
    const QList<int> ids = ChosenIds();
    // With no words chosen, the current filter stays as it is.
    if (ids.isEmpty())
        return;
    // rbAND picks "tutte", that is all words; otherwise "almeno una" applies.
    const BrowseFilters::KeywordFilter f = BrowseFilters::KeywordFilterFor(ids, rbAND->isChecked());
    m_arc.Varnok.MacroByName(QStringLiteral("PAROLE")).SetValue(f.macro);
    m_arc.KeywordCondition = f.condition;
    m_arc.ReopenBrowse();
    // m_applied is set only once ReopenBrowse has returned.
    m_applied = true;
}

void TFParole::showEvent(QShowEvent *e)
{
    // Spontaneous show events, such as un-minimising, leave m_applied alone. Each programmatic
    // show resets it, and the position is restored only on the first one.
    if (!e->spontaneous()) {
        m_applied = false;
        if (!m_placed) {
            m_placed = true;
            RestoreWindowPositionOver(this, parentWidget() ? parentWidget()->window() : nullptr);
        }
    }
    QWidget::showEvent(e);
}

void TFParole::closeEvent(QCloseEvent *e)
{
    // bChiudi calls close(), so it also passes through here.
    FormClose();
    QWidget::closeEvent(e);
}

void TFParole::FormClose()
{
    // A window never shown has no place of its own to keep.
    if (m_placed)
        SaveWindowPosition(this);
    // Clearing the flag first stops a second close from undoing the filter again. A failed reopen
    // is ignored, and closed is emitted anyway.
    if (m_applied) {
        m_applied = false;
        m_arc.Varnok.MacroByName(QStringLiteral("PAROLE")).SetValue(BrowseFilters::NoKeywordMacro());
        m_arc.KeywordCondition.clear();
        try {
            m_arc.ReopenBrowse();
        } catch (const std::exception &) {
        }
    }
    emit closed();
}
