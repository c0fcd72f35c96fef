/*
 * Builds the browse page's export controls and connects them to the export run. The constructor
 * puts the button, with its three-entry menu, and the month chooser on the bar, and creates the
 * column list window once. ExportList packs the preferences, the chosen month and the dialog
 * callbacks into ItemsExport steps, and ImpostaClick hands the window's accepted list to the
 * writer. gridColumns reads the grid again on each call, so both the window and the writer see its
 * current columns.
 */
#include "reports/ui/BrowseListExport.h"

#include "core/Config.h"
#include "core/Seams.h"
#include "reports/ui/ExportListWindow.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSetModel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

namespace {

// Lists the columns in the grid's current order with title, width and visibility. A width of 0 or
// less is replaced by the width of the design column with the same field name, and the last match
// wins; with no match it stays as read.
std::vector<GridColumnInfo> gridColumns(const DBGrid &grid)
{
    std::vector<GridColumnInfo> out;
    const std::vector<DBGridColumn> design = grid.dataModel()->columns();
    for (const DBGridColumn &c : grid.Columns()) {
        int width = c.Width;
        // A hidden column reads as 0 wide; its export width comes from its definition.
        if (width <= 0)
            for (const DBGridColumn &d : design)
                if (d.FieldName == c.FieldName)
                    width = d.Width;
        out.push_back({c.FieldName, c.Title, width, c.Visible});
    }
    return out;
}

} // namespace

BrowseListExport::BrowseListExport(TArc &arc, DBGrid &grid, QWidget &page, QBoxLayout *bar,
                                   std::function<void(int)> selectStatus)
    : QObject(&page), m_grid(grid), m_selectStatus(std::move(selectStatus)), m_items(arc)
{
    setObjectName(QStringLiteral("BrowseExport"));
    sbEsporta = new QToolButton(&page);
    sbEsporta->setObjectName(QStringLiteral("sbEsporta"));
    sbEsporta->setText(QStringLiteral("Esporta"));
    sbEsporta->setToolTip(QStringLiteral("Esporta lista in formato Excel"));
    pmEsporta = new QMenu(sbEsporta);
    pmEsporta->setObjectName(QStringLiteral("pmEsporta"));
    QAction *tutti = pmEsporta->addAction(QStringLiteral("&Tutti"));
    tutti->setObjectName(QStringLiteral("Tutti1"));
    QAction *filtrati = pmEsporta->addAction(QStringLiteral("Solo &filtrati"));
    filtrati->setObjectName(QStringLiteral("Solofiltrati1"));
    QAction *imposta = pmEsporta->addAction(QStringLiteral("&Imposta..."));
    imposta->setObjectName(QStringLiteral("Imposta1"));
    connect(tutti, &QAction::triggered, this, [this] { ExportList(true); });
    connect(filtrati, &QAction::triggered, this, [this] { ExportList(false); });
    connect(imposta, &QAction::triggered, this, &BrowseListExport::ImpostaClick);
    // The button only pops up the menu, centred on the button.
    connect(sbEsporta, &QToolButton::clicked, this,
            [this] { pmEsporta->popup(sbEsporta->mapToGlobal(sbEsporta->rect().center())); });

    cbMese = new QComboBox(&page);
    cbMese->setObjectName(QStringLiteral("cbMese"));
    cbMese->addItems({QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
                      QStringLiteral("Aprile"), QStringLiteral("Maggio"), QStringLiteral("Giugno"),
                      QStringLiteral("Luglio"), QStringLiteral("Agosto"), QStringLiteral("Settembre"),
                      QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")});
    // No month is chosen at first. The chooser shows only when prefs().Vecchio is set, the same
    // flag that turns on the legend in ExportList.
    cbMese->setCurrentIndex(-1);
    cbMese->setAutoFillBackground(true);
    cbMese->setVisible(prefs().Vecchio);
    connect(cbMese, &QComboBox::currentIndexChanged, this, &BrowseListExport::cbMeseChange);
    // The connection is made after the index was set, so no signal has painted the initial white;
    // this direct call does it.
    cbMeseChange();

    bar->addWidget(sbEsporta);
    bar->addWidget(cbMese);
    // Made once at start-up, with its default list.
    m_lista = new TFLista([this] { return gridColumns(m_grid); }, &page);
}

BrowseListExport::~BrowseListExport() = default;

// Indexes 0 to 11 take that month's legend colour, and anything else, including -1 for none, takes
// white. The colour goes to the button, base and window roles of the palette.
void BrowseListExport::cbMeseChange()
{
    const int m = cbMese->currentIndex();
    const QColor colour = m >= 0 && m < 12 ? QColor::fromRgb(SpreadsheetExport::MonthColours()[m]) : QColor(Qt::white);
    QPalette p = cbMese->palette();
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    cbMese->setPalette(p);
}

bool BrowseListExport::ExportList(bool all)
{
    ItemsExport::Steps steps;
    steps.all = all;
    // A status entry is applied only in commerce mode and only when a callback was given: entry 8
    // with PrenotatiLista set, otherwise entry 1.
    steps.selectState = [this] {
        if (prefs().Commercio && m_selectStatus)
            m_selectStatus(prefs().PrenotatiLista ? 8 : 1);
    };
    steps.askFile = [] {
        return userDialogs().saveFile(QStringLiteral("Esportazione lista"), QString(),
                                      QStringLiteral("Cartella di Excel (*.xlsx);;Tutti i file (*)"),
                                      QStringLiteral("xlsx"));
    };
    // Each on call pushes a wait cursor and each off call restores one, so calls must come in
    // pairs.
    steps.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    steps.monthLegend = prefs().Vecchio;
    // This is the chooser's index, -1 when no month is chosen.
    steps.month = cbMese->currentIndex();
    // The run has put the list back already; what failed is said here.
    const bool written = m_items.Run(steps);
    // A failure without error text shows no message.
    if (!written && !m_items.LastError().isEmpty())
        userDialogs().message(QStringLiteral("Esportazione lista"),
                              QStringLiteral("La lista non è stata esportata: %1").arg(m_items.LastError()),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    return written;
}

void BrowseListExport::ImpostaClick()
{
    // Only an accepted window changes the writer, and the list is applied against the grid's
    // columns as they are now.
    if (m_lista->exec() == QDialog::Accepted)
        exportlist::Apply(m_lista->Lista, gridColumns(m_grid), m_items.Writer);
}
