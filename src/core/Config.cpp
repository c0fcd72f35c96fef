/*
 * Holds the process-wide preferences and maps them to the settings file through a single table of
 * SettingKey entries. Each entry names a section, a key, a kind, when it is written, and a getter
 * and setter on Preferences. LoadPreferences and LoadRepeatDefaults read the keys of their own
 * sections, falling back to a default-constructed Preferences for anything missing, and
 * SavePreferences writes the keys that are due in one batch. Passwords (Kind::Secret) go through
 * the secret store: a desktop keyring when one was installed with SetSecretStore, otherwise the
 * settings file itself, where a password held in a keyring is left as a marker. The settings file
 * opens on first use at the path AppPaths gives.
 */
#include "core/Config.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>

namespace {
const QString kPreferenze = QStringLiteral("Preferenze");
const QString kPersonal = QStringLiteral("Personal");
const QString kRipeti = QStringLiteral("Ripeti");

// The single Preferences object that prefs() hands out and that loading and saving read and write.
Preferences g_prefs;

IniFile &ini()
{
    // The path is taken from AppPaths on the first call only, so setProgramFolder and
    // setExecutableName must come before anything reads the settings; SetSettingsPath repoints the
    // same object later.
    static IniFile file(AppPaths::settingsFilePath());
    return file;
}

// Empty until SetSecretStore is called; until then secretStore falls back to the store that keeps
// passwords in the settings file.
std::unique_ptr<SecretStore> g_store;

FileSecretStore &fileStore()
{
    static FileSecretStore store(ini(), kPreferenze);
    return store;
}

// Clips a repeated text to RepeatDefaults::TextLength characters, the length the editor's boxes
// accept.
QString cut(const QString &text) { return text.left(RepeatDefaults::TextLength); }

// What the settings file holds for a password kept in the desktop's keyring.
const QString kInKeyring = QStringLiteral("@keyring");

QString readSecret(const QString &name, const QString &def)
{
    SecretStore &store = secretStore();
    // A key missing from the file and a key holding only the keyring marker are both treated as
    // having no readable value in the file.
    const bool inFile = ini().hasKey(kPreferenze, name);
    const QString fileValue = inFile ? ini().readString(kPreferenze, name, def) : QString();
    const bool marked = inFile && fileValue == kInKeyring;
    // With the file-backed store the file's value is returned unless it is the marker; a marked
    // password cannot be read without its keyring, so the default comes back.
    if (store.keepsInSettingsFile())
        return inFile && !marked ? fileValue : def; // marked: the keyring that holds it is not there now
    if (auto value = store.readSecret(name))
        return *value;
    // A file from before the keyring still holds it in the clear.
    // Moved into the keyring at once, so only the marker stays in the file.
    if (inFile && !marked) {
        // The file is switched to the marker only after the keyring accepts the password; if the
        // keyring refuses, the plain value stays in the file.
        if (store.writeSecret(name, fileValue))
            ini().writeString(kPreferenze, name, kInKeyring);
        // Either way the value found in the file is returned, so the caller sees no difference on
        // the first read after moving to a keyring.
        return fileValue;
    }
    // Neither the keyring nor the file has it: for example, a marker in the file with an empty
    // keyring gives the default.
    return def;
}

bool writeSecret(const QString &name, const QString &value)
{
    SecretStore &store = secretStore();
    if (store.keepsInSettingsFile())
        return store.writeSecret(name, value);
    // The marker replaces the password in the file only after the keyring has stored it; the
    // result is that of writing the marker, and a refused keyring write falls back to the file.
    if (store.writeSecret(name, value))
        return ini().writeString(kPreferenze, name, kInKeyring);
    // The desktop's store refused: the owner-only settings file is the fallback.
    return fileStore().writeSecret(name, value);
}

// Passwords already in the clear in the file are made unreadable to others.
void protectSecretsInFile()
{
    // Stops at the first password stored in the clear: from then on the file is written
    // owner-only, and an existing file is tightened right away.
    IniFile &f = ini();
    for (const char *name : {"MySQLPassword", "MySQLHTTPPass", "FTPPassword", "FirebirdPassword"}) {
        const QString value = f.readString(kPreferenze, QLatin1String(name));
        if (!value.isEmpty() && value != kInKeyring) {
            f.setOwnerOnly(true);
            if (f.fileExists())
                QFile::setPermissions(f.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
    }
}
} // namespace

Preferences &prefs() { return g_prefs; }

void ResetPreferences() { g_prefs = Preferences(); }

IniFile &settingsFile() { return ini(); }

void SetSettingsPath(const QString &path)
{
    // The owner-only decision belonged to the old file; LoadPreferences sets it again when the new
    // file holds passwords in the clear and the store keeps them in the file.
    ini().setOwnerOnly(false);
    ini().setPath(path);
}

void SetSecretStore(std::unique_ptr<SecretStore> store) { g_store = std::move(store); }

// The static_cast gives both branches of the conditional the common type SecretStore&.
SecretStore &secretStore() { return g_store ? *g_store : static_cast<SecretStore &>(fileStore()); }

QStringList SecretsOutOfReach(const QStringList &names)
{
    QStringList out;
    // Only the file-backed store can leave a password out of reach; a keyring store returns an
    // empty list. For example, MySQLPassword = @keyring with no keyring gives ["MySQLPassword"].
    if (!secretStore().keepsInSettingsFile())
        return out;
    for (const QString &name : names)
        if (ini().readString(kPreferenze, name) == kInKeyring)
            out << name;
    return out;
}

namespace {

using Kind = SettingKey::Kind;
using Written = SettingKey::Written;

// The getter and setter reach the field through a pointer to a Preferences member, so T must be a
// type QVariant can hold and convert back with value<T>.
template <typename T>
SettingKey prefKey(const QString &section, const char *key, Kind kind, Written written, T Preferences::*member)
{
    return {section, QLatin1String(key), kind, written,
            [member](const Preferences &p) { return QVariant::fromValue(p.*member); },
            [member](Preferences &p, const QVariant &v) { p.*member = v.value<T>(); }};
}

// The same as prefKey for a member of Preferences::Ripeti, always in the Ripeti section and
// written on every save.
template <typename T> SettingKey repeatKey(const char *key, Kind kind, T RepeatDefaults::*member)
{
    return {kRipeti, QLatin1String(key), kind, Written::Always,
            [member](const Preferences &p) { return QVariant::fromValue(p.Ripeti.*member); },
            [member](Preferences &p, const QVariant &v) { p.Ripeti.*member = v.value<T>(); }};
}

// The repeated texts are kept as long as the editor's boxes take them.
SettingKey repeatText(const char *key, QString RepeatDefaults::*member)
{
    SettingKey k = repeatKey(key, Kind::String, member);
    // Only the setter is replaced, so a text read from the file is clipped, while saving writes
    // whatever the member holds.
    k.set = [member](Preferences &p, const QVariant &v) { p.Ripeti.*member = cut(v.toString()); };
    return k;
}

std::vector<SettingKey> makeKeys()
{
    const QString &s = kPreferenze;
    // The vector's order is the order of reading and writing; Written::Never keys are read but
    // never saved.
    std::vector<SettingKey> keys = {
        prefKey(s, "Debug", Kind::Int, Written::Never, &Preferences::Debug),
        prefKey(s, "Commercio", Kind::Bool, Written::Never, &Preferences::Commercio),
        prefKey(kPersonal, "Vecchio", Kind::Bool, Written::Never, &Preferences::Vecchio),
        // Read as the requested catalogue, written from the one confirmed.
        {s, QStringLiteral("Firebird"), Kind::String, Written::WhenRemembered,
         [](const Preferences &p) { return QVariant(p.CurrentDatabase); },
         [](Preferences &p, const QVariant &v) { p.RequestedDatabase = v.toString(); }},
        prefKey(s, "DefaultLingua", Kind::Int, Written::WithAll, &Preferences::DefaultLingua),
        prefKey(s, "CopertinePath", Kind::String, Written::WithAll, &Preferences::CopertinePath),
        prefKey(s, "AutoEdit", Kind::Bool, Written::WithAll, &Preferences::AutoEdit),
        prefKey(s, "PrenotatiLista", Kind::Bool, Written::WithAll, &Preferences::PrenotatiLista),
        prefKey(s, "PrenotatiSito", Kind::Bool, Written::WithAll, &Preferences::PrenotatiSito),
        prefKey(s, "MySQLServer", Kind::String, Written::WithAll, &Preferences::MySQLServer),
        prefKey(s, "MySQLDatabase", Kind::String, Written::WithAll, &Preferences::MySQLDatabase),
        prefKey(s, "MySQLPrefix", Kind::String, Written::WithAll, &Preferences::MySQLPrefix),
        prefKey(s, "MySQLPort", Kind::Int, Written::WithAll, &Preferences::MySQLPort),
        prefKey(s, "MySQLUsername", Kind::String, Written::WithAll, &Preferences::MySQLUsername),
        prefKey(s, "MySQLPassword", Kind::Secret, Written::WithAll, &Preferences::MySQLPassword),
        prefKey(s, "MySQLProtocol", Kind::String, Written::WithAll, &Preferences::MySQLProtocol),
        prefKey(s, "MySQLHTTPUrl", Kind::String, Written::WithAll, &Preferences::MySQLHTTPUrl),
        prefKey(s, "MySQLHTTPUser", Kind::String, Written::WithAll, &Preferences::MySQLHTTPUser),
        prefKey(s, "MySQLHTTPPass", Kind::Secret, Written::WithAll, &Preferences::MySQLHTTPPass),
        prefKey(s, "FTPServer", Kind::String, Written::WithAll, &Preferences::FTPServer),
        prefKey(s, "FTPUsername", Kind::String, Written::WithAll, &Preferences::FTPUsername),
        prefKey(s, "FTPPassword", Kind::Secret, Written::WithAll, &Preferences::FTPPassword),
        prefKey(s, "FTPFilePath", Kind::String, Written::WithAll, &Preferences::FTPFilePath),
        prefKey(s, "FTPPassivo", Kind::Bool, Written::WithAll, &Preferences::FTPPassivo),
        prefKey(s, "FTPSSL", Kind::Bool, Written::WithAll, &Preferences::FTPSSL),
        prefKey(s, "URLSito", Kind::String, Written::WithAll, &Preferences::URLSito),
        prefKey(s, "Catalogo", Kind::String, Written::WithAll, &Preferences::Catalogo),
        prefKey(s, "CleanURLs", Kind::Bool, Written::WithAll, &Preferences::CleanURLs),
        prefKey(s, "ImageMaxWidth", Kind::Int, Written::WithAll, &Preferences::ImageMaxWidth),
        prefKey(s, "ImageMaxHeight", Kind::Int, Written::WithAll, &Preferences::ImageMaxHeight),
        prefKey(s, "FirebirdUser", Kind::String, Written::WithAll, &Preferences::FirebirdUser),
        prefKey(s, "FirebirdPassword", Kind::Secret, Written::WithAll, &Preferences::FirebirdPassword),
        prefKey(s, "Scanner", Kind::String, Written::Always, &Preferences::Scanner),
        prefKey(s, "LastBackup", Kind::Date, Written::Always, &Preferences::LastBackup),
        prefKey(s, "OnlyFirst", Kind::Bool, Written::Always, &Preferences::OnlyFirst),
    };
    // Each slot n adds two keys numbered from 1: slot 0 gives Autore1 and Tipo1, and the last slot
    // gives Autore<Slots> and Tipo<Slots>.
    for (int n = 0; n < RepeatDefaults::Slots; ++n) {
        keys.push_back({kRipeti, QStringLiteral("Autore%1").arg(n + 1), Kind::Int, Written::Always,
                        [n](const Preferences &p) { return QVariant(p.Ripeti.Autore[size_t(n)]); },
                        [n](Preferences &p, const QVariant &v) { p.Ripeti.Autore[size_t(n)] = v.toInt(); }});
        keys.push_back({kRipeti, QStringLiteral("Tipo%1").arg(n + 1), Kind::Int, Written::Always,
                        [n](const Preferences &p) { return QVariant(p.Ripeti.TipoAutore[size_t(n)]); },
                        [n](Preferences &p, const QVariant &v) { p.Ripeti.TipoAutore[size_t(n)] = v.toInt(); }});
    }
    keys.insert(keys.end(), {
                                repeatKey("Editore", Kind::Int, &RepeatDefaults::Editore),
                                repeatKey("Collana", Kind::Int, &RepeatDefaults::Collana),
                                repeatKey("Categoria", Kind::Int, &RepeatDefaults::Categoria),
                                repeatText("Compratoda", &RepeatDefaults::Compratoda),
                                repeatKey("Compratoil", Kind::Date, &RepeatDefaults::Compratoil),
                                repeatKey("UsaCompratoil", Kind::Bool, &RepeatDefaults::UsaCompratoil),
                                repeatText("Posizione", &RepeatDefaults::Posizione),
                                repeatKey("Lingua", Kind::Int, &RepeatDefaults::Lingua),
                                repeatKey("LinguaOrig", Kind::Int, &RepeatDefaults::LinguaOrig),
                                repeatKey("Tipo", Kind::Int, &RepeatDefaults::Tipo),
                                repeatKey("Stato", Kind::Int, &RepeatDefaults::Stato),
                                repeatText("Novita", &RepeatDefaults::Novita),
                            });
    return keys;
}

// Reads the keys of SECTIONS into the preferences.
void loadKeys(const QStringList &sections)
{
    // Defaults come from a new Preferences, so a key missing from the file resets its member to
    // that default rather than keeping the current value.
    const Preferences defaults;
    const IniFile &f = ini();
    for (const SettingKey &k : SettingKeys()) {
        if (!sections.contains(k.section))
            continue;
        const QVariant def = k.get(defaults);
        QVariant value;
        switch (k.kind) {
        case Kind::Int:
            value = f.readInt(k.section, k.key, def.toInt());
            break;
        case Kind::Bool:
            value = f.readBool(k.section, k.key, def.toBool());
            break;
        case Kind::String:
            value = f.readString(k.section, k.key, def.toString());
            break;
        case Kind::Date:
            // A date key whose default is invalid falls back to today's date from appClock when it
            // is missing from the file.
            value = f.readDate(k.section, k.key, def.toDate().isValid() ? def.toDate() : appClock().today());
            break;
        case Kind::Secret:
            value = readSecret(k.key, def.toString());
            break;
        }
        // Every key of the named sections is set, including those taken from defaults.
        k.set(g_prefs, value);
    }
}

bool writeKey(IniFile &f, const SettingKey &k)
{
    const QVariant v = k.get(g_prefs);
    switch (k.kind) {
    case Kind::Int:
        return f.writeInt(k.section, k.key, v.toInt());
    case Kind::Bool:
        return f.writeBool(k.section, k.key, v.toBool());
    case Kind::String:
        return f.writeString(k.section, k.key, v.toString());
    case Kind::Date:
        return f.writeDate(k.section, k.key, v.toDate());
    case Kind::Secret:
        // Passwords go through writeSecret, which picks the keyring or the file; the other kinds
        // go straight to F.
        return writeSecret(k.key, v.toString());
    }
    return false;
}

} // namespace

const std::vector<SettingKey> &SettingKeys()
{
    // Built once, on first use, and shared by loading and saving.
    static const std::vector<SettingKey> keys = makeKeys();
    return keys;
}

void LoadPreferences()
{
    loadKeys({kPreferenze, kPersonal});
    // The absolute covers folder is derived after loading because the relative path can only be
    // resolved once it has been read.
    g_prefs.CopertinePathAbs = AbsoluteCoversFolder(g_prefs.CopertinePath);
    // Only when passwords can live in the file does loading check for plain passwords and make the
    // file owner-only.
    if (secretStore().keepsInSettingsFile())
        protectSecretsInFile();
}

void LoadRepeatDefaults() { loadKeys({kRipeti}); }

void SavePreferences(bool all)
{
    Preferences &p = g_prefs;
    IniFile &f = ini();
    // One write to disk for the whole set.
    IniFile::Batch batch(f);
    if (all)
        p.CopertinePathAbs = AbsoluteCoversFolder(p.CopertinePath);
    for (const SettingKey &k : SettingKeys()) {
        // Always keys are written on every save, WithAll keys only when ALL is set, and the
        // catalogue key only when RememberDatabase is set; it stores CurrentDatabase, while
        // loading fills RequestedDatabase.
        const bool due = k.written == Written::Always || (k.written == Written::WithAll && all)
            || (k.written == Written::WhenRemembered && p.RememberDatabase);
        // The first key that fails to write ends the save, so the keys after it keep their old
        // values in the file.
        if (due && !writeKey(f, k))
            return;
    }
}

bool IsCommerceField(const QString &name)
{
    // With commerce switched on, no field counts as a commerce field; with it off, the eight names
    // match case-insensitively, so "vendichi" is one.
    if (g_prefs.Commercio)
        return false;
    static const char *const fields[] = {"NOVITA", "VENDICHI", "VENDIDATA", "cSCONTO",
                                         "SITO", "COMPRADOVE", "COMPRAPREZZO", "NOTE"};
    for (const char *field : fields)
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString AbsoluteCoversFolder(const QString &coversPath)
{
    // An empty setting stays empty instead of becoming the program folder.
    if (coversPath.isEmpty())
        return {};
    QString path = coversPath;
    // Files written on Windows use backslashes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, "Copertine\" becomes "Copertine/"; cleanPath drops the trailing slash, which is
    // added back, giving "<program folder>/Copertine/". An absolute path keeps its own folder.
    const bool folderMark = path.endsWith(QLatin1Char('/'));
    path = QDir::cleanPath(QDir(AppPaths::programFolder()).absoluteFilePath(path));
    if (folderMark && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
