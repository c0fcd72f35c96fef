/*
 * Builds the "Importa da altro Varnok" dialog around a CatalogueCopier member. The grid is bound
 * to the copier's source list. The buttons and menu actions call the copier's open, close and
 * import methods. The checkboxes and Interrompi write the copier's CopyImages, ForSale and Aborted
 * fields. The copier's OnStart, OnItem and OnFinish callbacks drive the progress panel. A source
 * must be chosen through ChooseSource before the import commands have rows to copy. Closing the
 * dialog refreshes the main browse list.
 */
#include "import/ui/CatalogueImportWindow.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"
#include "widgets/DBGridColumn.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name lets the widget be found with findChild by its name.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TFImport2::TFImport2(TArc &arc, QWidget *parent) : QDialog(parent), m_arc(arc), m_copier(arc)
{
    setObjectName(QStringLiteral("FImport2"));
    setWindowTitle(QStringLiteral("Importa da altro Varnok"));
    // This is only the first size; RestoreWindowSize below replaces it when a saved size exists.
    resize(900, 560);

    bScegli = button(this, "bScegli", QStringLiteral("Scegli..."));
    eFile = new QLineEdit(this);
    eFile->setObjectName(QStringLiteral("eFile"));
    eFile->setReadOnly(true);
    bChiudi = button(this, "bChiudi", QStringLiteral("Chiudi"));
    auto *top = new QHBoxLayout;
    top->addWidget(bScegli);
    top->addWidget(eFile, 1);
    top->addWidget(bChiudi);

    gLibri = new DBGrid(this);
    gLibri->setObjectName(QStringLiteral("gLibri"));
    // m_copier is built in the initializer list, so its data source exists before the grid points
    // at it.
    gLibri->SetDataSource(&m_copier.DSSourceList);
    // Names, not the keys the items hold.
    gLibri->SetColumns({DBGridColumn(QStringLiteral("TITOLO"), QStringLiteral("TITOLO"), 200),
                        DBGridColumn(QStringLiteral("CAUTORI"), QStringLiteral("AUTORI"), 160),
                        DBGridColumn(QStringLiteral("CEDITORE"), QStringLiteral("EDITORE"), 110),
                        DBGridColumn(QStringLiteral("CCOLLANA"), QStringLiteral("COLLANA"), 110),
                        DBGridColumn(QStringLiteral("NUMCOLL"), QStringLiteral("NUM"), 50),
                        DBGridColumn(QStringLiteral("ANNO"), QStringLiteral("ANNO"), 50),
                        DBGridColumn(QStringLiteral("CCATEGORIA"), QStringLiteral("CATEGORIA"), 100),
                        DBGridColumn(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 100),
                        DBGridColumn(QStringLiteral("PREZZO"), QStringLiteral("PREZZO"), 54)});
    gLibri->SetReadOnly(true);
    gLibri->SetRowSelect(true);
    gLibri->SetShowFilterRow(true);
    gLibri->SetFilterWildcards(true);
    gLibri->SetTitleSort(true);
    gLibri->setContextMenuPolicy(Qt::ActionsContextMenu);
    miTogliFiltro = new QAction(QStringLiteral("Togli filtro"), gLibri);
    miTogliFiltro->setObjectName(QStringLiteral("miTogliFiltro"));
    miImportaQuesto = new QAction(QStringLiteral("Importa questo libro"), gLibri);
    miImportaQuesto->setObjectName(QStringLiteral("miImportaQuesto"));
    gLibri->addAction(miTogliFiltro);
    gLibri->addAction(miImportaQuesto);

    bImportaFiltrati = button(this, "bImportaFiltrati", QStringLiteral("Importa filtrati"));
    cbImmagini = new QCheckBox(QStringLiteral("Importa immagini"), this);
    cbImmagini->setObjectName(QStringLiteral("cbImmagini"));
    cbImmagini->setChecked(true);
    cbDuplicati = new QCheckBox(QStringLiteral("Evita duplicati"), this);
    cbDuplicati->setObjectName(QStringLiteral("cbDuplicati"));
    cbDuplicati->setChecked(true);
    // The checkbox stays ticked and cannot be changed by the user.
    cbDuplicati->setEnabled(false);
    cbInVendita = new QCheckBox(QStringLiteral("Metti tutti in vendita"), this);
    cbInVendita->setObjectName(QStringLiteral("cbInVendita"));
    cbInVendita->setToolTip(QStringLiteral("Senza questa scelta ogni libro mantiene lo stato che ha "
                                           "nell'altro catalogo (venduto, nascosto, collezione...)."));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(bImportaFiltrati);
    bottom->addWidget(cbImmagini);
    bottom->addWidget(cbDuplicati);
    bottom->addWidget(cbInVendita);
    bottom->addStretch();

    pnProgresso = new QWidget(this);
    pnProgresso->setObjectName(QStringLiteral("pnProgresso"));
    auto *progress = new QHBoxLayout(pnProgresso);
    ProgressBar1 = new QProgressBar(pnProgresso);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    bInterrompi = button(pnProgresso, "bInterrompi", QStringLiteral("Interrompi"));
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(bInterrompi);
    // The panel stays hidden until the copier's OnStart shows it.
    pnProgresso->hide();

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(gLibri, 1);
    main->addWidget(pnProgresso);
    main->addLayout(bottom);

    connect(bScegli, &QPushButton::clicked, this, &TFImport2::bScegliClick);
    connect(bChiudi, &QPushButton::clicked, this, &TFImport2::bChiudiClick);
    connect(miTogliFiltro, &QAction::triggered, this, &TFImport2::TogliFiltroClick);
    connect(miImportaQuesto, &QAction::triggered, this, &TFImport2::ImportaQuestoClick);
    connect(bImportaFiltrati, &QPushButton::clicked, this, &TFImport2::bImportaFiltratiClick);
    // The click only raises the copier's flag; the copy in progress reads it.
    connect(bInterrompi, &QPushButton::clicked, this, [this] { m_copier.Aborted = true; });
    connect(cbImmagini, &QCheckBox::toggled, this, [this](bool on) { m_copier.CopyImages = on; });
    connect(cbInVendita, &QCheckBox::toggled, this, [this](bool on) { m_copier.ForSale = on; });

    // The copier reports the number of items first, and OnItem then reports how many are done.
    // With 40 items, the bar runs from 0 to 40.
    m_copier.OnStart = [this](int count) {
        ProgressBar1->setRange(0, count);
        ProgressBar1->setValue(0);
        pnProgresso->show();
    };
    m_copier.OnItem = [this](int done) { ProgressBar1->setValue(done); };
    m_copier.OnFinish = [this] { pnProgresso->hide(); };

    // The position and size saved by the destructor on the last close are restored here.
    RestoreWindowPosition(this, true);
    RestoreWindowSize(this, true);
}

TFImport2::~TFImport2()
{
    // The grid is destroyed after the copier whose list it shows.
    gLibri->SetDataSource(nullptr);
    // The placement is saved on every destruction, whether the dialog was accepted or rejected.
    SaveWindowPosition(this);
    SaveWindowSize(this);
}

void TFImport2::done(int result)
{
    // The browse list shows what was copied.
    try {
        // The refresh happens only when the list is open.
        if (m_arc.Varnok.Active())
            m_arc.Varnok.Refresh();
    } catch (const std::exception &e) {
        // A refresh error is shown but does not keep the dialog open: QDialog::done still runs
        // below.
        userDialogs().message(QStringLiteral("Import2"), ErrorText(e), UserDialogs::Icon::Error);
    }
    QDialog::done(result);
}

void TFImport2::bScegliClick()
{
    const QString path = userDialogs().openFile(QStringLiteral("Scegli il database da cui importare"), eFile->text(),
                                                QStringLiteral("FireBird Database (*.fdb *.FDB);;Tutti i file (*)"));
    // An empty path means the file dialog was cancelled, and the current source is left as it is.
    if (!path.isEmpty())
        ChooseSource(path);
}

void TFImport2::ChooseSource(const QString &path)
{
    // The path is shown before opening, so it stays in the field even when OpenSource throws.
    eFile->setText(path);
    try {
        m_copier.OpenSource(path);
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Import2.Scegli"), ErrorText(e), UserDialogs::Icon::Error);
    }
}

void TFImport2::bChiudiClick()
{
    // This closes the source catalogue, not the dialog.
    m_copier.CloseSource();
}

void TFImport2::TogliFiltroClick()
{
    // The filter texts are emptied and applied, so the grid shows every row of the source again.
    gLibri->ClearFilterTexts();
    gLibri->ApplyFilter();
    // The source list is refreshed only when it is open, so no source has to be chosen for the
    // command to work.
    if (m_copier.SourceList.Active())
        m_copier.SourceList.Refresh();
}

void TFImport2::ImportaQuestoClick()
{
    m_copier.ImportCurrent();
}

void TFImport2::bImportaFiltratiClick()
{
    m_copier.ImportFiltered();
}
