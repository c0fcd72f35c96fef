/*
 * Checks how preferences are loaded from and saved to the settings file that SettingsFixture
 * provides, and how passwords move between that file and a SecretStore. Tests set fields through
 * prefs(), call SavePreferences, LoadPreferences and LoadRepeatDefaults, and read the result back
 * through settingsFile(), iniText() or a fresh load after ResetPreferences. changedValues gives
 * every compared field a value away from its default. expectSame compares two Preferences field by
 * field, using the two X-macro lists. MemoryStore keeps secrets in a map the test owns, so a test
 * can inspect what was written or make every write fail.
 */
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "support/SettingsFixture.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace {
// True when no group or other bit is set and the owner can both read and write; the owner's
// execute bit is not checked.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & others) == 0 && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

// Every value the file carries for the run, so two sets can be compared whole.
#define PREFERENCE_FIELDS(X)                                                                                           \
    X(DefaultLingua) X(CopertinePath) X(CopertinePathAbs) X(AutoEdit) X(PrenotatiLista) X(PrenotatiSito)             \
    X(MySQLServer) X(MySQLDatabase) X(MySQLPrefix) X(MySQLPort) X(MySQLUsername) X(MySQLPassword) X(MySQLProtocol)   \
    X(MySQLHTTPUrl) X(MySQLHTTPUser) X(MySQLHTTPPass) X(FTPServer) X(FTPUsername) X(FTPPassword) X(FTPFilePath)      \
    X(FTPPassivo) X(FTPSSL) X(URLSito) X(Catalogo) X(CleanURLs) X(ImageMaxWidth) X(ImageMaxHeight) X(FirebirdUser)   \
    X(FirebirdPassword) X(Scanner) X(LastBackup) X(OnlyFirst)
// Ripeti fields compared by expectSame; Autore and TipoAutore hold one entry per slot and are
// compared whole.
#define REPEAT_FIELDS(X)                                                                                               \
    X(Autore) X(TipoAutore) X(Editore) X(Collana) X(Categoria) X(Compratoda) X(Compratoil) X(UsaCompratoil)           \
    X(Posizione) X(Lingua) X(LinguaOrig) X(Tipo) X(Stato) X(Novita)

void expectSame(const Preferences &a, const Preferences &b)
{
// Each listed name becomes one EXPECT_EQ tagged with that name, so a failure reports which field
// differs; fields outside the two lists, such as Debug, Commercio and Vecchio, are not compared.
#define CHECK_PREF(f) EXPECT_EQ(a.f, b.f) << #f;
#define CHECK_REPEAT(f) EXPECT_EQ(a.Ripeti.f, b.Ripeti.f) << "Ripeti." #f;
    PREFERENCE_FIELDS(CHECK_PREF)
    REPEAT_FIELDS(CHECK_REPEAT)
#undef CHECK_PREF
#undef CHECK_REPEAT
}

// Every preference and repeated value away from its default.
Preferences changedValues()
{
    Preferences p;
    p.DefaultLingua = 7;
    p.CopertinePath = QStringLiteral("copertine/");
    p.AutoEdit = p.PrenotatiLista = p.PrenotatiSito = true;
    p.MySQLServer = QStringLiteral("shop.example");
    p.MySQLDatabase = QStringLiteral("drupal");
    p.MySQLPrefix = QStringLiteral("d7_");
    p.MySQLPort = 3307;
    p.MySQLUsername = QStringLiteral("libraio");
    // The password contains '=', ';' and '#', which an ini reader could take as a separator or a
    // comment mark, so the round trip checks that all three survive.
    p.MySQLPassword = QStringLiteral("s3gr=eto;#x");
    p.MySQLProtocol = QStringLiteral("mpHttp");
    p.MySQLHTTPUrl = QStringLiteral("http://shop.example/tunnel.php");
    p.MySQLHTTPUser = QStringLiteral("tunnel");
    p.MySQLHTTPPass = QStringLiteral("tpass");
    p.FTPServer = QStringLiteral("ftp.shop.example");
    p.FTPUsername = QStringLiteral("ftpuser");
    p.FTPPassword = QStringLiteral("ftppass");
    p.FTPFilePath = QStringLiteral("img/");
    p.FTPPassivo = p.FTPSSL = true;
    p.URLSito = QStringLiteral("http://shop.example");
    p.Catalogo = QStringLiteral("catalogo");
    p.CleanURLs = true;
    p.ImageMaxWidth = 1024;
    p.ImageMaxHeight = 768;
    p.FirebirdUser = QStringLiteral("CATALOGO");
    p.FirebirdPassword = QStringLiteral("fbpass");
    p.Scanner = QStringLiteral("test:0");
    p.LastBackup = QDate(2031, 3, 1);
    p.OnlyFirst = false;
    RepeatDefaults &r = p.Ripeti;
    // Each slot gets its own author and a type cycling 0 to 3; slot 5, for example, gets author
    // 105 and type 1.
    for (int n = 0; n < RepeatDefaults::Slots; ++n) {
        r.Autore[n] = 100 + n;
        r.TipoAutore[n] = n % 4;
    }
    r.Editore = 11;
    r.Collana = 12;
    r.Categoria = 13;
    r.Compratoda = QStringLiteral("Mercatino di Città");
    r.Compratoil = QDate(2030, 12, 24);
    r.UsaCompratoil = true;
    r.Posizione = QStringLiteral("Scaffale B");
    r.Lingua = 2;
    r.LinguaOrig = 3;
    // A negative Tipo checks that a sign survives saving and loading.
    r.Tipo = -1;
    r.Stato = 3;
    r.Novita = QStringLiteral("2031");
    return p;
}

class ConfigTest : public SettingsFixture
{};

// Only Compratoil is expected to differ from a default-built Preferences after loading with no
// file, so the expected value sets that one field.
TEST_F(ConfigTest, NoFileGivesTheDefaultsAndCreatesNothing)
{
    LoadPreferences();
    LoadRepeatDefaults();
    const Preferences &p = prefs();
    expectSame(p, [] {
        Preferences d;
        d.Ripeti.Compratoil = QDate(2031, 3, 15);
        return d;
    }());
    EXPECT_EQ(p.Debug, 0);
    EXPECT_FALSE(p.Commercio);
    EXPECT_FALSE(p.Vecchio);
    EXPECT_EQ(p.DefaultLingua, 1);
    EXPECT_TRUE(p.OnlyFirst);
    EXPECT_TRUE(p.RequestedDatabase.isEmpty());
    EXPECT_EQ(p.FirebirdUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(p.FirebirdPassword, QStringLiteral("masterkey"));
    // A LastBackup at least seven days before today means a backup is already due at the first
    // start.
    EXPECT_GE(p.LastBackup.daysTo(clock.today()), 7) << "a backup must be due";
    // Loading alone must not create the settings file.
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

TEST_F(ConfigTest, EveryValueSurvivesSaveAndLoad)
{
    const Preferences wanted = changedValues();
    prefs() = wanted;
    SavePreferences(true);
    ResetPreferences();
    LoadPreferences();
    LoadRepeatDefaults();
    Preferences expected = wanted;
    // CopertinePathAbs is expected to be derived on loading, from CopertinePath resolved against
    // dir.path().
    expected.CopertinePathAbs = dir.path() + QStringLiteral("/copertine/");
    expectSame(prefs(), expected);
}

// The Firebird key comes first and is written only because RememberDatabase is set; its value is
// CurrentDatabase. In Ripeti the Autore/Tipo pairs for slots 1 to 10 come before the single
// fields.
TEST_F(ConfigTest, KeysAreWrittenInTheirOrder)
{
    prefs().RememberDatabase = true;
    prefs().CurrentDatabase = QStringLiteral(":altro.fdb");
    SavePreferences(true);
    const QStringList preferenze{
        "Firebird",     "DefaultLingua", "CopertinePath", "AutoEdit",      "PrenotatiLista", "PrenotatiSito",
        "MySQLServer",  "MySQLDatabase", "MySQLPrefix",   "MySQLPort",     "MySQLUsername",  "MySQLPassword",
        "MySQLProtocol", "MySQLHTTPUrl", "MySQLHTTPUser", "MySQLHTTPPass", "FTPServer",      "FTPUsername",
        "FTPPassword",  "FTPFilePath",   "FTPPassivo",    "FTPSSL",        "URLSito",        "Catalogo",
        "CleanURLs",    "ImageMaxWidth", "ImageMaxHeight", "FirebirdUser", "FirebirdPassword", "Scanner",
        "LastBackup",   "OnlyFirst"};
    EXPECT_EQ(settingsFile().keys(QStringLiteral("Preferenze")), preferenze);
    QStringList ripeti;
    for (int n = 1; n <= 10; ++n)
        ripeti << QStringLiteral("Autore%1").arg(n) << QStringLiteral("Tipo%1").arg(n);
    ripeti << "Editore" << "Collana" << "Categoria" << "Compratoda" << "Compratoil" << "UsaCompratoil" << "Posizione"
           << "Lingua" << "LinguaOrig" << "Tipo" << "Stato" << "Novita";
    EXPECT_EQ(settingsFile().keys(QStringLiteral("Ripeti")), ripeti);
    EXPECT_EQ(settingsFile().readString("Preferenze", "Firebird"), QStringLiteral(":altro.fdb"));
    // The default LastBackup is written in day/month/year form.
    EXPECT_TRUE(iniText().contains("LastBackup=30/12/1899\n"));
}

// SavePreferences(false) writes Scanner but leaves out the unconfirmed DefaultLingua and the
// database that was not to be remembered. Keys it does not manage, such as Debug, are kept, no
// password key is written, and Ripeti is still written.
TEST_F(ConfigTest, SavingAtTheEndWritesOnlyWhatTheProgramChanges)
{
    writeIni("[Preferenze]\nDebug=1\nCommercio=1\nDefaultLingua=4\nFirebird=:vecchio.fdb\n");
    LoadPreferences();
    prefs().DefaultLingua = 9; // typed on the page but not confirmed
    prefs().CurrentDatabase = QStringLiteral(":nuovo.fdb");
    prefs().Scanner = QStringLiteral("test:1");
    SavePreferences(false);
    const IniFile &f = settingsFile();
    EXPECT_EQ(f.readString("Preferenze", "DefaultLingua"), QStringLiteral("4"));
    EXPECT_EQ(f.readString("Preferenze", "Firebird"), QStringLiteral(":vecchio.fdb")) << "not asked to remember";
    EXPECT_EQ(f.readString("Preferenze", "Scanner"), QStringLiteral("test:1"));
    EXPECT_EQ(f.readString("Preferenze", "Debug"), QStringLiteral("1"));
    EXPECT_FALSE(f.hasKey("Preferenze", "MySQLPassword"));
    EXPECT_TRUE(f.hasKey("Ripeti", "Novita"));
}

// Section and key names match whatever their case. A number that fails to parse keeps its default,
// any non-zero integer counts as true, and blanks around a number are ignored. Vecchio is read
// from the Personal section. Compratoda and Posizione are cut to 20 characters without trimming,
// and dates are read day first.
TEST_F(ConfigTest, ValuesReadFromAHandWrittenFile)
{
    writeIni("[PREFERENZE]\n"
             "debug=2\n"
             "Commercio=-1\n"
             "DefaultLingua=abc\n"
             "MySQLPort=$CEB\n"
             "OnlyFirst=0\n"
             "AutoEdit=yes\n"
             "LastBackup=ieri\n"
             "ImageMaxWidth= 640 \n"
             "[Personal]\nVecchio=1\n"
             "[Ripeti]\n"
             "Compratoda=123456789012345678901234567890\n"
             "Posizione=Scaffale A, ripiano 3, fondo\n"
             "Novita=breve\n"
             "Compratoil=01/02/2030\n"
             "Autore3=55\nTipo3=2\n");
    LoadPreferences();
    LoadRepeatDefaults();
    const Preferences &p = prefs();
    EXPECT_EQ(p.Debug, 2);
    EXPECT_TRUE(p.Commercio) << "any integer but 0 is true";
    EXPECT_EQ(p.DefaultLingua, 1) << "not a number: the default";
    // A leading '$' marks a hexadecimal value: 0xCEB is 3307.
    EXPECT_EQ(p.MySQLPort, 3307);
    EXPECT_FALSE(p.OnlyFirst);
    EXPECT_FALSE(p.AutoEdit) << "not a number: the default";
    EXPECT_EQ(p.LastBackup, Preferences::neverBackedUp());
    EXPECT_EQ(p.ImageMaxWidth, 640);
    EXPECT_TRUE(p.Vecchio);
    EXPECT_EQ(p.Ripeti.Compratoda, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(p.Ripeti.Posizione, QStringLiteral("Scaffale A, ripiano ")) << "cut, not trimmed";
    EXPECT_EQ(p.Ripeti.Novita, QStringLiteral("breve"));
    EXPECT_EQ(p.Ripeti.Compratoil, QDate(2030, 2, 1));
    // Autore3 lands at index 2, because the keys count from 1 and the arrays from 0; slots absent
    // from the file stay 0.
    EXPECT_EQ(p.Ripeti.Autore[2], 55);
    EXPECT_EQ(p.Ripeti.TipoAutore[2], 2);
    EXPECT_EQ(p.Ripeti.Autore[0], 0);
}

// A leading comment, unknown sections and keys this code does not manage all survive a full save,
// and the sections keep their order, so Windows is still first.
TEST_F(ConfigTest, OtherSectionsSurviveSaving)
{
    writeIni("; impostazioni\n"
             "[Windows]\nFRipeti_X=10\nFRipeti_Y=20\n"
             "[Colonne]\nVendite=ID;TITOLO\n"
             "[tsElencoGLibri]\nTITOLO=250\n"
             "[Estraneo]\nchiave=valore con spazi\n"
             "[Preferenze]\nCommercio=1\nMySQLServer=vecchio\n");
    LoadPreferences();
    prefs().MySQLServer = QStringLiteral("nuovo");
    SavePreferences(true);
    settingsFile().reload();
    const IniFile &f = settingsFile();
    EXPECT_EQ(f.readInt("Windows", "FRipeti_Y", 0), 20);
    EXPECT_EQ(f.readString("Colonne", "Vendite"), QStringLiteral("ID;TITOLO"));
    EXPECT_EQ(f.readInt("tsElencoGLibri", "TITOLO", 0), 250);
    EXPECT_EQ(f.readString("Estraneo", "chiave"), QStringLiteral("valore con spazi"));
    EXPECT_EQ(f.readString("Preferenze", "Commercio"), QStringLiteral("1"));
    EXPECT_EQ(f.readString("Preferenze", "MySQLServer"), QStringLiteral("nuovo"));
    EXPECT_EQ(f.sections().first(), QStringLiteral("Windows"));
}

// Names match without regard to case (cSCONTO, note) but only as whole names (NOTEX does not
// match); a commerce field is reported only while Commercio is false. Preferences are reset at the
// end because this test has no fixture.
TEST(CommerceFields, OnlyOutsideCommerceMode)
{
    struct Case
    {
        const char *name;
        bool commerce;
        bool expected;
    } cases[] = {
        {"VENDICHI", false, true},  {"VENDICHI", true, false}, {"CSCONTO", false, true},  {"cSCONTO", true, false},
        {"note", false, true},      {"COMPRAPREZZO", false, true}, {"TITOLO", false, false}, {"NOTEX", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        prefs().Commercio = c.commerce;
        EXPECT_EQ(IsCommerceField(QLatin1String(c.name)), c.expected) << c.name << " commerce=" << c.commerce;
    }
    ResetPreferences();
}

// CoverRelativePath strips the covers folder from the front of a path whatever the case of either.
// A path outside that folder, or the folder itself without its slash, comes back unchanged, and
// with an empty folder nothing is stripped. AbsoluteCoversFolder resolves a relative path against
// dir.path() and turns backslashes into slashes; it keeps absolute paths and returns empty for
// empty.
TEST_F(ConfigTest, CoverPathsRelativeToTheCoversFolder)
{
    prefs().CopertinePathAbs = QStringLiteral("/data/Covers/");
    EXPECT_EQ(CoverRelativePath("/data/covers/a/b.jpg"), QStringLiteral("a/b.jpg"));
    EXPECT_EQ(CoverRelativePath("/data/Covers/0001.jpg"), QStringLiteral("0001.jpg"));
    EXPECT_EQ(CoverRelativePath("/other/x.jpg"), QStringLiteral("/other/x.jpg"));
    EXPECT_EQ(CoverRelativePath("/data/Covers"), QStringLiteral("/data/Covers"));
    prefs().CopertinePathAbs.clear();
    EXPECT_EQ(CoverRelativePath("/data/covers/a.jpg"), QStringLiteral("/data/covers/a.jpg"));

    EXPECT_EQ(AbsoluteCoversFolder("copertine\\"), dir.path() + "/copertine/");
    EXPECT_EQ(AbsoluteCoversFolder("../foto"), QFileInfo(dir.path()).absolutePath() + "/foto");
    EXPECT_EQ(AbsoluteCoversFolder("/srv/cover/"), QStringLiteral("/srv/cover/"));
    EXPECT_EQ(AbsoluteCoversFolder(""), QString());
}

// A desktop secret store stand-in; it can be made to refuse.
class MemoryStore : public SecretStore
{
public:
    // Holds a reference to the caller's map, so the test can still read what was written after
    // handing the store over.
    explicit MemoryStore(std::map<QString, QString> &values, bool refuse = false) : m_values(values), m_refuse(refuse) {}
    std::optional<QString> readSecret(const QString &name) override
    {
        auto it = m_values.find(name);
        return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool writeSecret(const QString &name, const QString &value) override
    {
        // A refusing store writes nothing and reports failure, which the saving code must handle
        // by keeping the password in the file.
        if (m_refuse)
            return false;
        m_values[name] = value;
        return true;
    }

private:
    std::map<QString, QString> &m_values;
    bool m_refuse;
};

// A plain-text password found on loading is moved into the store and removed from the file
// straight away. On saving, all four passwords go only to the store while keys such as FTPUsername
// stay in the file, and a later load reads the passwords back from the store.
TEST_F(ConfigTest, PasswordsGoToTheSecretStoreAndLeaveTheFile)
{
    std::map<QString, QString> keyring;
    SetSecretStore(std::make_unique<MemoryStore>(keyring));
    writeIni("[Preferenze]\nFTPPassword=chiaro-vecchio\nFTPUsername=ftpuser\n");
    LoadPreferences();
    EXPECT_EQ(prefs().FTPPassword, QStringLiteral("chiaro-vecchio"));
    EXPECT_FALSE(iniText().contains("chiaro-vecchio")) << "moved into the store on reading";

    prefs() = changedValues();
    SavePreferences(true);
    const QByteArray text = iniText();
    for (const char *secret : {"s3gr=eto;#x", "tpass", "ftppass", "fbpass"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_TRUE(text.contains("FTPUsername=ftpuser"));
    EXPECT_EQ(keyring[QStringLiteral("MySQLPassword")], QStringLiteral("s3gr=eto;#x"));

    ResetPreferences();
    LoadPreferences();
    EXPECT_EQ(prefs().MySQLHTTPPass, QStringLiteral("tpass"));
    EXPECT_EQ(prefs().FirebirdPassword, QStringLiteral("fbpass"));
}

// With no store set, passwords stay in the file. Loading a file that already holds one, and
// writing a new file, both leave it readable and writable by its owner only.
TEST_F(ConfigTest, WithoutAStoreTheFileIsOwnerOnly)
{
    writeIni("[Preferenze]\nMySQLPassword=vecchia\n");
    QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther);
    LoadPreferences();
    EXPECT_EQ(prefs().MySQLPassword, QStringLiteral("vecchia"));
    EXPECT_TRUE(ownerOnly(iniPath()))
        << "a file already holding a password is closed to others";

    QFile::remove(iniPath());
    settingsFile().reload();
    prefs() = changedValues();
    SavePreferences(true);
    EXPECT_TRUE(iniText().contains("FTPPassword=ftppass"));
    EXPECT_TRUE(ownerOnly(iniPath()));
}

// When the store refuses, the map stays empty, the passwords are written to the file in plain
// text, the file is owner-only, and loading reads them back from the file.
TEST_F(ConfigTest, ARefusingStoreFallsBackToTheOwnerOnlyFile)
{
    std::map<QString, QString> keyring;
    SetSecretStore(std::make_unique<MemoryStore>(keyring, true));
    prefs() = changedValues();
    SavePreferences(true);
    EXPECT_TRUE(keyring.empty());
    EXPECT_TRUE(iniText().contains("MySQLPassword=s3gr=eto;#x"));
    EXPECT_TRUE(ownerOnly(iniPath()));
    ResetPreferences();
    LoadPreferences();
    EXPECT_EQ(prefs().MySQLPassword, QStringLiteral("s3gr=eto;#x"));
}
} // namespace
