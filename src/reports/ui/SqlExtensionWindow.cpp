/*
 * Runs one stored query at a time from the catalogue's XSQL table and shows its result in a
 * read-only grid. LoadStatement reads the statement's description, SQL text and list of number
 * fields, opens the result in the window's read-only transaction and formats those fields;
 * DoExtension then shows the window modally. Column widths are loaded on show and saved on hide
 * under a section keyed by the statement id, and hiding also closes the query and commits the
 * read-only transaction. Copy, print and width restore act on the grid from both the buttons and a
 * context menu.
 */
#include "reports/ui/SqlExtensionWindow.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Seams.h"
#include "reports/ui/ReportGridPrint.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/GridHelpers.h"
#include "widgets/WindowPlacement.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFSQLExtension::TFSQLExtension(TArc &arc, QWidget *parent)
    : TMiniForm(parent), TXSQL(&arc.TransFB, QStringLiteral("XSQL")),
      ReadOnlyTransaction(arc.UCFireBird, fb::Transaction::Access::ReadOnly), QSQL(&ReadOnlyTransaction), m_arc(arc)
{
    setObjectName(QStringLiteral("FSQLExtension"));
    setWindowTitle(QStringLiteral("SQL Extension"));
    resize(720, 480);
    TXSQL.SetName(QStringLiteral("TXSQL"));
    TXSQL.SetReadOnly(true);
    QSQL.SetName(QStringLiteral("QSQL"));
    QSQL.SetReadOnly(true);
    DSSQL.SetName(QStringLiteral("DSSQL"));
    DSSQL.SetDataSet(&QSQL);
    // With AutoEdit off, like the read-only query and grid, the result stays view-only.
    DSSQL.SetAutoEdit(false);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    // "&Chiudi" keeps 4 pixels from the panel's right edge.
    bar->setContentsMargins(4, 4, 4, 4);
    Navigator = new DBNavigator(Panel1);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->SetVisibleButtons(navBit(NavButton::First) | navBit(NavButton::Prior) | navBit(NavButton::Next) |
                                 navBit(NavButton::Last));
    Navigator->SetDataSource(&DSSQL);
    // Fixed at its size after the buttons are chosen, so the layout gives the spare width to the
    // stretch instead.
    Navigator->setFixedSize(Navigator->size());
    bar->addWidget(Navigator);
    sbCopia = new QToolButton(Panel1);
    sbCopia->setObjectName(QStringLiteral("sbCopia"));
    sbCopia->setText(QStringLiteral("Copia"));
    sbCopia->setToolTip(QStringLiteral("Copia negli appunti"));
    bar->addWidget(sbCopia);
    sbStampa = new QToolButton(Panel1);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    sbStampa->setText(QStringLiteral("Stampa"));
    sbStampa->setToolTip(QStringLiteral("Stampa"));
    bar->addWidget(sbStampa);
    cbOrientamento = new QComboBox(Panel1);
    cbOrientamento->setObjectName(QStringLiteral("cbOrientamento"));
    cbOrientamento->addItems({QStringLiteral("Orizzontale"), QStringLiteral("Verticale")});
    // Index 1 is "Verticale", so printing starts in portrait; PrintClick maps index 0 to
    // landscape.
    cbOrientamento->setCurrentIndex(1);
    bar->addWidget(cbOrientamento);
    bar->addStretch(1);
    bChiudi = new QPushButton(QStringLiteral("&Chiudi"), Panel1);
    bChiudi->setObjectName(QStringLiteral("bChiudi"));
    // With autoDefault off, "&Chiudi" does not become the dialog's default button, which Enter
    // would press.
    bChiudi->setAutoDefault(false);
    bar->addWidget(bChiudi);

    GSQL = new DBGrid(this);
    GSQL->setObjectName(QStringLiteral("GSQL"));
    GSQL->SetDataSource(&DSSQL);
    GSQL->SetReadOnly(true);
    WheelGrid(GSQL);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(GSQL, 1);

    pmSQL = new QMenu(this);
    pmSQL->setObjectName(QStringLiteral("pmSQL"));
    connect(pmSQL->addAction(QStringLiteral("&Ripristina")), &QAction::triggered, this,
            &TFSQLExtension::RestoreWidthsClick);
    connect(pmSQL->addAction(QStringLiteral("&Copia")), &QAction::triggered, this, &TFSQLExtension::CopyClick);
    connect(pmSQL->addAction(QStringLiteral("&Stampa")), &QAction::triggered, this, &TFSQLExtension::PrintClick);
    GSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmSQL->popup(GSQL->viewport()->mapToGlobal(p)); });

    connect(sbCopia, &QToolButton::clicked, this, &TFSQLExtension::CopyClick);
    connect(sbStampa, &QToolButton::clicked, this, &TFSQLExtension::PrintClick);
    connect(bChiudi, &QPushButton::clicked, this, &QDialog::close);
    SetNavigatorHints(this);

    try {
        TXSQL.Open();
    } catch (const std::exception &) {
        // A catalogue without stored queries: the window just finds none.
    }
}

TFSQLExtension::~TFSQLExtension()
{
    // Controls first: they hold links to the query and its source.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

bool TFSQLExtension::LoadStatement(int id)
{
    // Set even when the lookup below fails, so the next show or hide uses this id's width section.
    m_id = id;
    QString code, fields;
    try {
        // Read again: the catalogue's statements may have changed since.
        TXSQL.Close();
        TXSQL.Open();
        // A missing id returns false before anything about the current result changes.
        if (!TXSQL.Locate(QStringLiteral("ID"), id))
            return false;
        m_description = TXSQL.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        code = TXSQL.FieldByName(QStringLiteral("CODE")).AsString();
        fields = TXSQL.FieldByName(QStringLiteral("CAMPI")).AsString();
    } catch (const std::exception &) {
        return false;
    }
    // From here the previous result is discarded: the query is closed and its transaction
    // committed before the new SQL is set.
    setWindowTitle(m_description);
    QSQL.Close();
    endReadOnly();
    // Columns and widths of the last statement do not carry over to this one.
    GSQL->SetColumns({});
    QSQL.SetSQL(code);
    // Not caught here, so an error in the stored SQL leaves LoadStatement as an exception, which
    // DoExtension reports.
    QSQL.Open();
    try {
        // CAMPI holds one field name per line; splitting on runs of CR and LF also handles CRLF
        // endings, and blank or space-only lines give empty names that are skipped.
        for (const QString &line : fields.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            const QString name = line.trimmed();
            if (name.isEmpty())
                continue;
            // An exception here, such as one for a name the result does not have, stops formatting
            // the remaining names and is shown in a message; the statement is still shown.
            Field &f = QSQL.FieldByName(name);
            // The format is a number format: other fields keep theirs.
            if (f.DataType() == FieldType::Integer || f.DataType() == FieldType::LargeInt ||
                f.DataType() == FieldType::Float)
                f.SetDisplayFormat(QStringLiteral("#,##0.00"));
        }
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Campi"), ErrorText(e), UserDialogs::Icon::Error);
    }
    return true;
}

void TFSQLExtension::DoExtension(int id)
{
    try {
        // exec blocks until the window closes, and the hide on closing saves the widths and closes
        // the query.
        if (LoadStatement(id))
            exec();
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("DoExtension"), ErrorText(e), UserDialogs::Icon::Error);
    }
    // A statement that failed before the window showed leaves its transaction open.
    endReadOnly();
}

void TFSQLExtension::CopyClick()
{
    try {
        CopyGridToClipboard(GSQL, true);
    } catch (const std::exception &) {
        // Copying never reports.
    }
}

void TFSQLExtension::PrintClick()
{
    // Index 0 ("Orizzontale") gives landscape; any other index gives portrait.
    const auto orientation = cbOrientamento->currentIndex() == 0 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The statement's description is the title and no comment is printed; columns are shrunk to
    // fit by ewmShrink.
    reports::PrintDataGrid(m_description, QString(), EWidthMode::ewmShrink, orientation, GSQL, this);
}

void TFSQLExtension::RestoreWidthsClick()
{
    try {
        // Each column becomes its field's display width in characters times the width of 'A' in
        // the grid font; for example, 10 characters at 7 pixels give 70 pixels. Columns without a
        // field keep their width.
        const int a = QFontMetrics(GSQL->font()).horizontalAdvance(QLatin1Char('A'));
        for (int p = 0; p < GSQL->ColumnCount(); ++p)
            if (const Field *f = GSQL->ColumnField(p))
                GSQL->SetColumnWidth(p, f->DisplayWidth() * a);
    } catch (const std::exception &) {
        // Widths stay as they were.
    }
}

void TFSQLExtension::endReadOnly()
{
    try {
        // Committing only an active transaction lets LoadStatement, DoExtension and hideEvent all
        // call this in turn without harm.
        if (ReadOnlyTransaction.isActive())
            ReadOnlyTransaction.commit();
    } catch (const std::exception &) {
        // It only read; a lost connection has ended it already.
    }
}

void TFSQLExtension::showEvent(QShowEvent *e)
{
    // Spontaneous show events come from the window system; only the program's own show reloads
    // state.
    if (!e->spontaneous()) {
        // Position and size are restored once for the window, while widths are loaded on every
        // show because each show can be for another statement.
        if (!m_placed) {
            m_placed = true;
            RestoreWindowPosition(this, true);
            RestoreWindowSize(this, true);
        }
        LoadGridWidths(GSQL, GridWidthSection(GSQL, m_id));
    }
    TMiniForm::showEvent(e);
}

void TFSQLExtension::hideEvent(QHideEvent *e)
{
    if (!e->spontaneous()) {
        // Saved before QSQL closes, under the same id section that showEvent loaded from.
        SaveGridWidths(GSQL, GridWidthSection(GSQL, m_id));
        SaveWindowPosition(this);
        SaveWindowSize(this);
        QSQL.Close();
        endReadOnly();
    }
    TMiniForm::hideEvent(e);
}
