/*
 * Preferences page: builds the general, MySQL, FTP and catalogue-file controls and keeps them in
 * step with the shared prefs(). ShowPreferences copies prefs() into the controls. ReadControls
 * copies them back after checking the numeric fields first. bCFGConfermaClick saves everything in
 * one batched settings write and then emits confirmed, while Annulla only reloads the controls.
 * The database buttons hand off to m_database, built from the same archive. Sync and "Correggi
 * copertine" are only forwarded as the page's own signals. The language list is refilled from the
 * TLingue table each time the page is shown.
 */
#include "app/PreferencesPage.h"

#include "app/VersionStaticText.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Creates a line edit owned by the parent and gives it the object name; with password set, the
// typed text is masked.
QLineEdit *edit(QWidget *parent, const char *name, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Either separator counts, so "C:\img\" and "/home/img/" are left alone, while "/home/img" would
// get a '/' appended by ReadControls.
bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

} // namespace

// ChooseFolder is a function member that by default opens the directory dialog on this page, so
// sbPathClick can use another chooser if it is replaced.
PreferencesPage::PreferencesPage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc), m_database(arc)
{
    setObjectName(QStringLiteral("tsPreferenze"));
    ChooseFolder = [this](const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };

    // General preferences.
    auto *general = new QGroupBox(QStringLiteral("Generale"), this);
    general->setObjectName(QStringLiteral("gbGenerale"));
    auto *gForm = new QFormLayout(general);
    // The default language of new items, chosen by name (stored by its number).
    cbCFGLingua = new QComboBox(general);
    cbCFGLingua->setObjectName(QStringLiteral("cbCFGLingua"));
    cbCFGLingua->setMinimumContentsLength(16);
    gForm->addRow(QStringLiteral("Lingua"), cbCFGLingua);
    eCFGPath = edit(general, "eCFGPath");
    sbPath = new QToolButton(general);
    sbPath->setObjectName(QStringLiteral("sbPath"));
    sbPath->setText(QStringLiteral("..."));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(eCFGPath, 1);
    pathRow->addWidget(sbPath);
    gForm->addRow(QStringLiteral("Immagini"), pathRow);
    cbCFGAutoEdit = check(general, "cbCFGAutoEdit", QStringLiteral("Auto edit"));
    gForm->addRow(cbCFGAutoEdit);
    cbPrenotatiSito =
        check(general, "cbPrenotatiSito", QStringLiteral("Pubblica sul sito anche i libri \"prenotati\""));
    gForm->addRow(cbPrenotatiSito);
    cbPrenotatiLista =
        check(general, "cbPrenotatiLista", QStringLiteral("Esporta in lista anche i libri \"prenotati\""));
    gForm->addRow(cbPrenotatiLista);
    cbOnlyFirst = check(general, "cbOnlyFirst", QStringLiteral("Pubblica solo la prima immagine"));
    gForm->addRow(cbOnlyFirst);
    cbCleanURLs = check(general, "cbCleanURLs", QStringLiteral("Clean URLs"));
    gForm->addRow(cbCleanURLs);
    eCFGSito = edit(general, "eCFGSito");
    lCFGSito = new QLabel(QStringLiteral("URL Sito"), general);
    lCFGSito->setObjectName(QStringLiteral("lCFGSito"));
    gForm->addRow(lCFGSito, eCFGSito);
    eCFGCatalogo = edit(general, "eCFGCatalogo");
    lCFGCatalogo = new QLabel(QStringLiteral("Pagina catalogo"), general);
    lCFGCatalogo->setObjectName(QStringLiteral("lCFGCatalogo"));
    gForm->addRow(lCFGCatalogo, eCFGCatalogo);

    // Shop database.
    gbMySQL = new QGroupBox(QStringLiteral("MySQL"), this);
    gbMySQL->setObjectName(QStringLiteral("gbMySQL"));
    auto *mForm = new QFormLayout(gbMySQL);
    eCFGMySQLServer = edit(gbMySQL, "eCFGMySQLServer");
    mForm->addRow(QStringLiteral("Server"), eCFGMySQLServer);
    ecfgMySQLDatabase = edit(gbMySQL, "ecfgMySQLDatabase");
    mForm->addRow(QStringLiteral("Database"), ecfgMySQLDatabase);
    ecfgMySQLPrefix = edit(gbMySQL, "ecfgMySQLPrefix");
    mForm->addRow(QStringLiteral("Prefisso"), ecfgMySQLPrefix);
    ecfgMySQLUsername = edit(gbMySQL, "ecfgMySQLUsername");
    mForm->addRow(QStringLiteral("Username"), ecfgMySQLUsername);
    ecfgMySQLPassword = edit(gbMySQL, "ecfgMySQLPassword", true);
    mForm->addRow(QStringLiteral("Password"), ecfgMySQLPassword);
    cbcfgMySQLProtocol = new QComboBox(gbMySQL);
    cbcfgMySQLProtocol->setObjectName(QStringLiteral("cbcfgMySQLProtocol"));
    // The protocol combo holds exactly these two texts: ShowPreferences selects by exact text and
    // ReadControls stores the text, not the index.
    cbcfgMySQLProtocol->addItems({QStringLiteral("mpDefault"), QStringLiteral("mpHttp")});
    mForm->addRow(QStringLiteral("Protocollo"), cbcfgMySQLProtocol);
    ecfgMySQLHTTPUrl = edit(gbMySQL, "ecfgMySQLHTTPUrl");
    mForm->addRow(QStringLiteral("HTTP Url"), ecfgMySQLHTTPUrl);
    ecfgMySQLHTTPUser = edit(gbMySQL, "ecfgMySQLHTTPUser");
    mForm->addRow(QStringLiteral("HTTP User"), ecfgMySQLHTTPUser);
    ecfgMySQLHTTPPass = edit(gbMySQL, "ecfgMySQLHTTPPass", true);
    mForm->addRow(QStringLiteral("HTTP Pass"), ecfgMySQLHTTPPass);
    ecfgMySQLPort = edit(gbMySQL, "ecfgMySQLPort");
    mForm->addRow(QStringLiteral("Porta"), ecfgMySQLPort);

    // Shop images.
    gbFTP = new QGroupBox(QStringLiteral("FTP"), this);
    gbFTP->setObjectName(QStringLiteral("gbFTP"));
    auto *fForm = new QFormLayout(gbFTP);
    ecfgFTPServer = edit(gbFTP, "ecfgFTPServer");
    fForm->addRow(QStringLiteral("Server"), ecfgFTPServer);
    ecfgFTPFilePath = edit(gbFTP, "ecfgFTPFilePath");
    fForm->addRow(QStringLiteral("Cartella"), ecfgFTPFilePath);
    ecfgFTPUsername = edit(gbFTP, "ecfgFTPUsername");
    fForm->addRow(QStringLiteral("Username"), ecfgFTPUsername);
    ecfgFTPPassword = edit(gbFTP, "ecfgFTPPassword", true);
    fForm->addRow(QStringLiteral("Password"), ecfgFTPPassword);
    cbcfgFTPPassivo = check(gbFTP, "cbcfgFTPPassivo", QStringLiteral("Passivo"));
    fForm->addRow(cbcfgFTPPassivo);
    cbcfgFTPSSL = check(gbFTP, "cbcfgFTPSSL", QStringLiteral("SSL/TLS"));
    // Hidden and placed in no layout, yet ShowPreferences and ReadControls still load and store
    // it, so the FTPSSL preference keeps its value across a confirm.
    cbcfgFTPSSL->setVisible(false);

    // Catalogue files.
    gbDatabase = new QGroupBox(QStringLiteral("Database"), this);
    gbDatabase->setObjectName(QStringLiteral("gbDatabase"));
    auto *dLayout = new QGridLayout(gbDatabase);
    auto *lDatabase = new QLabel(QStringLiteral("Database"), gbDatabase);
    lDatabase->setObjectName(QStringLiteral("lCFGDatabase"));
    eCFGDatabase = edit(gbDatabase, "eCFGDatabase");
    sbDatabase = new QToolButton(gbDatabase);
    sbDatabase->setObjectName(QStringLiteral("sbDatabase"));
    sbDatabase->setText(QStringLiteral("..."));
    // Unlike the other controls, this box writes prefs() at once on each toggle (see the lambda at
    // the end of the constructor), without waiting for "Conferma".
    cbCFGRememberDatabase = check(gbDatabase, "cbCFGRememberDatabase", QStringLiteral("Ricorda il database corrente"));
    bOpenDatabase = button(gbDatabase, "bOpenDatabase", QStringLiteral("Apri database"));
    bBackup = button(gbDatabase, "bBackup", QStringLiteral("Esegui backup"));
    bCreaDB = button(gbDatabase, "bCreaDB", QStringLiteral("Crea database vuoto"));
    dLayout->addWidget(lDatabase, 0, 0);
    dLayout->addWidget(eCFGDatabase, 0, 1, 1, 2);
    dLayout->addWidget(sbDatabase, 0, 3);
    dLayout->addWidget(cbCFGRememberDatabase, 1, 1, 1, 3);
    dLayout->addWidget(bOpenDatabase, 2, 1);
    dLayout->addWidget(bBackup, 2, 2);
    dLayout->addWidget(bCreaDB, 3, 1);

    lProductName = new TVersionStaticText(QStringLiteral("Nome del prodotto:"), QStringLiteral("ProductName"), this);
    lProductName->setObjectName(QStringLiteral("lProductName"));
    lFileVersion = new TVersionStaticText(QStringLiteral("Versione file:"), QStringLiteral("FileVersion"), this);
    lFileVersion->setObjectName(QStringLiteral("lFileVersion"));

    bSync = button(this, "bSync", QStringLiteral("Sync..."));
    bCFGConferma = button(this, "bCFGConferma", QStringLiteral("Conferma"));
    bCFGAnnulla = button(this, "bCFGAnnulla", QStringLiteral("Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bCFGConferma);
    buttons->addWidget(bCFGAnnulla);
    buttons->addStretch(1);
    bUtilCopertine = button(this, "bUtilCopertine", QStringLiteral("Correggi copertine"));
    eUtilCopertine = new QLineEdit(this);
    eUtilCopertine->setObjectName(QStringLiteral("eUtilCopertine"));
    eUtilCopertine->setToolTip(QStringLiteral("stringa da togliere dall'inizio del path delle copertine"));
    auto *utilities = new QHBoxLayout;
    utilities->addWidget(bUtilCopertine);
    utilities->addWidget(eUtilCopertine, 1);
    // Debug is read only here, at construction: changing it later does not show or hide the cover
    // tools on this page.
    const bool debug = prefs().Debug != 0;
    bUtilCopertine->setVisible(debug);
    eUtilCopertine->setVisible(debug);

    auto *left = new QVBoxLayout;
    left->addWidget(general);
    left->addLayout(buttons);
    left->addLayout(utilities);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(lProductName);
    right->addWidget(lFileVersion);
    right->addWidget(gbDatabase);
    // Column 0 holds the general box and its buttons and stretches twice as much as the MySQL and
    // FTP columns. Row 1 puts Sync under MySQL and the version and database box under FTP, and it
    // takes the spare height.
    auto *layout = new QGridLayout(this);
    layout->addLayout(left, 0, 0);
    layout->addWidget(gbMySQL, 0, 1, Qt::AlignTop);
    layout->addWidget(gbFTP, 0, 2, Qt::AlignTop);
    layout->addLayout(right, 1, 2);
    layout->addWidget(bSync, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);

    connect(bCFGConferma, &QPushButton::clicked, this, &PreferencesPage::bCFGConfermaClick);
    connect(bSync, &QPushButton::clicked, this, &PreferencesPage::syncRequested);
    connect(bUtilCopertine, &QPushButton::clicked, this, &PreferencesPage::correggiCopertineRequested);
    // "Annulla" just reloads every control from prefs(), which throws away any edit not yet
    // confirmed.
    connect(bCFGAnnulla, &QPushButton::clicked, this, &PreferencesPage::ShowPreferences);
    connect(sbPath, &QToolButton::clicked, this, &PreferencesPage::sbPathClick);
    connect(sbDatabase, &QToolButton::clicked, this, &PreferencesPage::sbDatabaseClick);
    connect(bOpenDatabase, &QPushButton::clicked, this, &PreferencesPage::bOpenDatabaseClick);
    connect(bBackup, &QPushButton::clicked, this, &PreferencesPage::bBackupClick);
    connect(bCreaDB, &QPushButton::clicked, this, &PreferencesPage::bCreaDBClick);
    connect(cbCFGRememberDatabase, &QCheckBox::toggled, this, [](bool on) { prefs().RememberDatabase = on; });
}

// Copies the in-memory preferences into the controls, with no checks; the language combo is
// rebuilt from the table at the same time.
void PreferencesPage::ShowPreferences()
{
    const Preferences &p = prefs();
    FillLanguages(p.DefaultLingua);
    eCFGPath->setText(p.CopertinePath);
    cbCFGAutoEdit->setChecked(p.AutoEdit);
    cbPrenotatiSito->setChecked(p.PrenotatiSito);
    cbPrenotatiLista->setChecked(p.PrenotatiLista);
    eCFGMySQLServer->setText(p.MySQLServer);
    ecfgMySQLDatabase->setText(p.MySQLDatabase);
    ecfgMySQLPrefix->setText(p.MySQLPrefix);
    ecfgMySQLUsername->setText(p.MySQLUsername);
    ecfgMySQLPassword->setText(p.MySQLPassword);
    // findText gives -1 when the stored protocol is neither entry, leaving no selection;
    // ReadControls then stores an empty protocol.
    cbcfgMySQLProtocol->setCurrentIndex(cbcfgMySQLProtocol->findText(p.MySQLProtocol, Qt::MatchExactly));
    ecfgMySQLHTTPUrl->setText(p.MySQLHTTPUrl);
    ecfgMySQLHTTPUser->setText(p.MySQLHTTPUser);
    ecfgMySQLHTTPPass->setText(p.MySQLHTTPPass);
    ecfgMySQLPort->setText(QString::number(p.MySQLPort));
    ecfgFTPServer->setText(p.FTPServer);
    ecfgFTPFilePath->setText(p.FTPFilePath);
    ecfgFTPUsername->setText(p.FTPUsername);
    ecfgFTPPassword->setText(p.FTPPassword);
    cbcfgFTPPassivo->setChecked(p.FTPPassivo);
    cbcfgFTPSSL->setChecked(p.FTPSSL);
    eCFGSito->setText(p.URLSito);
    eCFGCatalogo->setText(p.Catalogo);
    cbOnlyFirst->setChecked(p.OnlyFirst);
    cbCleanURLs->setChecked(p.CleanURLs);
    eCFGDatabase->setText(p.CurrentDatabase);
}

// Returns false and leaves prefs() untouched when a numeric field does not parse; otherwise writes
// every control into prefs() in memory only, normalising the two folder paths.
bool PreferencesPage::ReadControls()
{
    // The numbers first, so that a bad one leaves every preference as it was.
    const struct
    {
        QLineEdit *edit;
        const char *label;
    } numbers[] = {{ecfgMySQLPort, "Porta"}};
    int values[std::size(numbers)];
    for (size_t i = 0; i < std::size(numbers); ++i) {
        bool ok = false;
        // Trimmed first, so " 3306 " gives 3306, while "", "33a" or "3.5" leave ok false.
        values[i] = numbers[i].edit->text().trimmed().toInt(&ok);
        if (!ok) {
            userDialogs().message(QStringLiteral("Attenzione:"),
                                  QStringLiteral("\"%1\" deve essere un numero intero: \"%2\" non lo è. Le "
                                                 "preferenze non sono state cambiate.")
                                      .arg(QString::fromLatin1(numbers[i].label), numbers[i].edit->text()),
                                  UserDialogs::Icon::Warning);
            // The focus goes to the field to fix; the loop stops at the first bad number.
            numbers[i].edit->setFocus();
            return false;
        }
    }
    Preferences &p = prefs();
    // values[0] belongs to the first entry of numbers, the port.
    p.MySQLPort = values[0];
    // Index -1 only when the combo is empty; then the old default language is kept.
    if (cbCFGLingua->currentIndex() >= 0)
        p.DefaultLingua = cbCFGLingua->currentData().toInt();
    p.CopertinePath = eCFGPath->text();
    // An empty covers path stays empty, while "imgs" becomes "imgs/".
    if (!p.CopertinePath.isEmpty() && !endsWithSeparator(p.CopertinePath))
        p.CopertinePath += QLatin1Char('/');
    p.AutoEdit = cbCFGAutoEdit->isChecked();
    p.PrenotatiLista = cbPrenotatiLista->isChecked();
    p.PrenotatiSito = cbPrenotatiSito->isChecked();
    p.MySQLServer = eCFGMySQLServer->text();
    p.MySQLDatabase = ecfgMySQLDatabase->text();
    p.MySQLPrefix = ecfgMySQLPrefix->text();
    p.MySQLUsername = ecfgMySQLUsername->text();
    p.MySQLPassword = ecfgMySQLPassword->text();
    p.MySQLProtocol = cbcfgMySQLProtocol->currentIndex() >= 0 ? cbcfgMySQLProtocol->currentText() : QString();
    p.MySQLHTTPUrl = ecfgMySQLHTTPUrl->text();
    p.MySQLHTTPUser = ecfgMySQLHTTPUser->text();
    p.MySQLHTTPPass = ecfgMySQLHTTPPass->text();
    p.FTPServer = ecfgFTPServer->text();
    p.FTPUsername = ecfgFTPUsername->text();
    p.FTPPassword = ecfgFTPPassword->text();
    p.FTPFilePath = ecfgFTPFilePath->text();
    // Unlike the covers path, an empty FTP folder becomes "/", and only '/' counts as a separator
    // here.
    if (!p.FTPFilePath.endsWith(QLatin1Char('/')))
        p.FTPFilePath += QLatin1Char('/');
    p.FTPPassivo = cbcfgFTPPassivo->isChecked();
    p.FTPSSL = cbcfgFTPSSL->isChecked();
    p.URLSito = eCFGSito->text();
    p.Catalogo = eCFGCatalogo->text();
    p.OnlyFirst = cbOnlyFirst->isChecked();
    p.CleanURLs = cbCleanURLs->isChecked();
    return true;
}

// Runs ReadControls, saves inside one settings batch and reports a failed write; a bad number
// stops it before anything is saved.
void PreferencesPage::bCFGConfermaClick()
{
    if (!ReadControls())
        return;
    bool written = false;
    {
        // The batch around the save gets the result of the one write to disk.
        IniFile::Batch batch(settingsFile());
        SavePreferences(true);
        // commit gives whether the file was written; the batch ends at the closing brace, after
        // this result is taken.
        written = batch.commit();
    }
    // A failed write still leaves the new values in prefs(), as the message says, valid until the
    // program closes.
    if (!written)
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Non sono riuscito a scrivere le preferenze nel file %1: valgono fino "
                                             "alla chiusura del programma.")
                                  .arg(QDir::toNativeSeparators(settingsFile().path())),
                              UserDialogs::Icon::Error);
    // Emitted whether or not the file was written, because the preferences in memory have changed
    // either way.
    emit confirmed();
}

void PreferencesPage::sbPathClick()
{
    // A folder, not a picture in it: a new, empty covers folder can be chosen too.
    const QString start = m_pathChosen ? QString() : prefs().CopertinePathAbs;
    const QString folder = ChooseFolder(QStringLiteral("Scegli la cartella delle immagini"), start);
    // Cancelling returns an empty string: the field and m_pathChosen stay as they were.
    if (folder.isEmpty())
        return;
    m_pathChosen = true;
    // Always absolute and ending in '/', e.g. "/home/u/img/", so ReadControls adds no second
    // separator.
    eCFGPath->setText(QFileInfo(folder).absoluteFilePath() + QLatin1Char('/'));
}

// Rebuilds the combo from TLingue, with NOME as the text and ID as the data. The signal blocker
// keeps clear() and addItem from emitting index changes.
void PreferencesPage::FillLanguages(int selectedId)
{
    const QSignalBlocker block(cbCFGLingua);
    cbCFGLingua->clear();
    SqlTable &languages = m_arc.TLingue;
    try {
        // An inactive table or a failed fetch adds no names, leaving only the entry for the stored
        // number below.
        if (languages.Active()) {
            languages.FetchAll();
            // Records are numbered from 1 up to FetchedCount after FetchAll.
            for (int r = 1; r <= languages.FetchedCount(); ++r)
                languages.WithRecord(r, [&] {
                    cbCFGLingua->addItem(languages.FieldByName(QStringLiteral("NOME")).AsString(),
                                         languages.FieldByName(QStringLiteral("ID")).AsInteger());
                });
        }
    } catch (const std::exception &) {
        // No list to choose from: the stored number is still shown below.
    }
    // E.g. stored 7 with table ids 1 to 5: "n. 7 (non in tabella)" is appended with data 7 and
    // selected, so confirming keeps 7.
    int index = cbCFGLingua->findData(selectedId);
    if (index < 0) {
        // A number the table does not hold (any more): kept, and said so.
        cbCFGLingua->addItem(QStringLiteral("n. %1 (non in tabella)").arg(selectedId), selectedId);
        index = cbCFGLingua->count() - 1;
    }
    cbCFGLingua->setCurrentIndex(index);
}

void PreferencesPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Languages added on "Tabelle" meanwhile can be chosen; the choice not yet confirmed stays.
    const QVariant chosen = cbCFGLingua->currentData();
    // The data is invalid only while the combo is empty, as before its first fill; then the stored
    // default is used.
    FillLanguages(chosen.isValid() ? chosen.toInt() : prefs().DefaultLingua);
}

// Shows or hides the shop-related controls all together; Sync is disabled as well as hidden when
// commerce is off.
void PreferencesPage::ApplyCommerceMode(bool commerce)
{
    for (QWidget *w : std::initializer_list<QWidget *>{gbMySQL, gbFTP, cbPrenotatiSito, cbPrenotatiLista, cbOnlyFirst,
                                                       cbCleanURLs, eCFGSito, eCFGCatalogo, lCFGSito, lCFGCatalogo, bSync})
        w->setVisible(commerce);
    bSync->setEnabled(commerce);
}

// An empty result leaves the database field as it was.
void PreferencesPage::sbDatabaseClick()
{
    const QString location = m_database.ChooseFile();
    if (!location.isEmpty())
        eCFGDatabase->setText(location);
}

// The busy cursor lasts for the whole open. On success the remember box is cleared with its
// signals blocked, so the toggle lambda does not run and prefs().RememberDatabase is left
// unchanged.
void PreferencesPage::bOpenDatabaseClick()
{
    const BusyCursor busy;
    if (m_database.OpenDatabase(eCFGDatabase->text())) {
        const QSignalBlocker block(cbCFGRememberDatabase);
        cbCFGRememberDatabase->setChecked(false);
    }
}

// The backup is run entirely by m_database.
void PreferencesPage::bBackupClick()
{
    m_database.RunBackup();
}

// Creating the empty database is left to m_database as well.
void PreferencesPage::bCreaDBClick()
{
    m_database.CreateEmptyDatabase();
}
