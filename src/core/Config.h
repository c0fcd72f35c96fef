#pragma once
// The program's settings: the values of the settings file's [Preferenze],
// [Personal] and [Ripeti] sections, read once at start and held for the run,
// plus the database location values that travel with them.
#include <QDate>
#include <QString>
#include <QStringList>

#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IniFile;
class SecretStore;

// [Ripeti]: the values repeated insertion gives every new item.
struct RepeatDefaults
{
    static constexpr int Slots = 10;
    static constexpr int TextLength = 20;

    std::array<int, Slots> Autore{}; // AUTORI.ID per slot, 0 = empty slot
    std::array<int, Slots> TipoAutore{}; // author role of the same slot (keys Tipo1..Tipo10)
    int Editore = 0;
    int Collana = 0;
    int Categoria = 0;
    QString Compratoda;
    QDate Compratoil; // today when absent
    bool UsaCompratoil = false;
    QString Posizione;
    int Lingua = 0;
    int LinguaOrig = 0;
    int Tipo = 0; // item kind, -1 = none chosen
    int Stato = 0;
    QString Novita;
};

struct Preferences
{
    // [Preferenze]
    int Debug = 0;
    bool Commercio = false;
    int DefaultLingua = 1;
    QString CopertinePath;
    bool AutoEdit = false;
    bool PrenotatiLista = false;
    bool PrenotatiSito = false;
    QString MySQLServer;
    QString MySQLDatabase;
    QString MySQLPrefix;
    int MySQLPort = 0;
    QString MySQLUsername;
    QString MySQLPassword;
    QString MySQLProtocol;
    QString MySQLHTTPUrl;
    QString MySQLHTTPUser;
    QString MySQLHTTPPass;
    QString FTPServer;
    QString FTPUsername;
    QString FTPPassword;
    QString FTPFilePath;
    bool FTPPassivo = false;
    bool FTPSSL = false;
    QString URLSito;
    QString Catalogo;
    bool CleanURLs = false;
    int ImageMaxWidth = 800;
    int ImageMaxHeight = 600;
    // Catalogue login for database servers (embedded files need none).
    QString FirebirdUser = QStringLiteral("SYSDBA");
    QString FirebirdPassword = QStringLiteral("masterkey");
    QString Scanner;
    QDate LastBackup = neverBackedUp();
    bool OnlyFirst = true;
    // [Personal]
    bool Vecchio = false;

    // CopertinePath made absolute against the program folder, kept after every read and save.
    QString CopertinePathAbs;
    // Database location: key Firebird, or what "Apri database" confirmed. Empty: the default file.
    QString RequestedDatabase;
    QString CurrentDatabase;
    QString DatabaseBaseName;
    // Store CurrentDatabase as Firebird at the next save; for this run only.
    bool RememberDatabase = false;

    RepeatDefaults Ripeti;

    // LastBackup when the file has none: long past, so a backup is due.
    static QDate neverBackedUp() { return QDate(1899, 12, 30); }
};

// One key of the settings file and the value it carries for the run.
struct SettingKey
{
    enum class Kind { Int, Bool, String, Date, Secret };
    enum class Written {
        Never,          // read only
        WhenRemembered, // with RememberDatabase set
        WithAll,        // by SavePreferences(true)
        Always,         // by every SavePreferences
    };
    QString section;
    QString key;
    Kind kind;
    Written written;
    std::function<QVariant(const Preferences &)> get; // the value written
    std::function<void(Preferences &, const QVariant &)> set; // takes the value read
};

// Every key of [Preferenze], [Personal] and [Ripeti] in the order they are
// written; reading and writing the settings both go through it. A key's
// default is its value in a fresh Preferences (a date without one is today).
const std::vector<SettingKey> &SettingKeys();

// The program-wide values.
Preferences &prefs();
// Back to the defaults (tests; the settings file is not touched).
void ResetPreferences();

// The settings file every subsystem reads and writes its sections through.
IniFile &settingsFile();
// Points the settings file elsewhere (tests) and reads it.
void SetSettingsPath(const QString &path);

// Where passwords go. Without one installed (nullptr) they are keys of
// [Preferenze] and the settings file is kept readable by its owner only.
void SetSecretStore(std::unique_ptr<SecretStore> store);
SecretStore &secretStore();
// Of NAMES, the passwords the settings file says are in the desktop's keyring
// while no keyring answers now: they read as empty.
QStringList SecretsOutOfReach(const QStringList &names);

void LoadPreferences();
void LoadRepeatDefaults();
// Writes the preferences (all of them, or only those the program changes by
// itself) and [Ripeti]; stops silently at the first write that fails.
void SavePreferences(bool all);

// Outside commerce mode, whether NAME is one of the commerce-only fields.
bool IsCommerceField(const QString &name);
// CopertinePath resolved against the program folder, final separator kept.
QString AbsoluteCoversFolder(const QString &coversPath);
