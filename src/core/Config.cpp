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

Preferences g_prefs;

IniFile &ini()
{
    static IniFile file(AppPaths::settingsFilePath());
    return file;
}

std::unique_ptr<SecretStore> g_store;

FileSecretStore &fileStore()
{
    static FileSecretStore store(ini(), kPreferenze);
    return store;
}

QString cut(const QString &text) { return text.left(RepeatDefaults::TextLength); }

QString readSecret(const QString &name, const QString &def)
{
    SecretStore &store = secretStore();
    if (auto value = store.readSecret(name))
        return *value;
    // A file from before the secret store still holds it in the clear.
    // Moved into the store at once, so it leaves the file.
    if (!store.keepsInSettingsFile() && ini().hasKey(kPreferenze, name)) {
        const QString value = ini().readString(kPreferenze, name, def);
        if (store.writeSecret(name, value))
            ini().deleteKey(kPreferenze, name);
        return value;
    }
    return def;
}

bool writeSecret(const QString &name, const QString &value)
{
    SecretStore &store = secretStore();
    if (store.keepsInSettingsFile())
        return store.writeSecret(name, value);
    if (store.writeSecret(name, value))
        return ini().deleteKey(kPreferenze, name);
    // The desktop's store refused: the owner-only settings file is the fallback.
    return fileStore().writeSecret(name, value);
}

// Passwords already in the clear in the file are made unreadable to others.
void protectSecretsInFile()
{
    IniFile &f = ini();
    for (const char *name : {"MySQLPassword", "MySQLHTTPPass", "FTPPassword", "FirebirdPassword"}) {
        if (!f.readString(kPreferenze, QLatin1String(name)).isEmpty()) {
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
    ini().setOwnerOnly(false);
    ini().setPath(path);
}

void SetSecretStore(std::unique_ptr<SecretStore> store) { g_store = std::move(store); }

SecretStore &secretStore() { return g_store ? *g_store : static_cast<SecretStore &>(fileStore()); }

void LoadPreferences()
{
    Preferences &p = g_prefs;
    const IniFile &f = ini();
    const QString &s = kPreferenze;
    p.Debug = f.readInt(s, QStringLiteral("Debug"), 0);
    p.Commercio = f.readBool(s, QStringLiteral("Commercio"), false);
    p.RequestedDatabase = f.readString(s, QStringLiteral("Firebird"));
    p.DefaultLingua = f.readInt(s, QStringLiteral("DefaultLingua"), 1);
    p.CopertinePath = f.readString(s, QStringLiteral("CopertinePath"));
    p.CopertinePathAbs = AbsoluteCoversFolder(p.CopertinePath);
    p.AutoEdit = f.readBool(s, QStringLiteral("AutoEdit"), false);
    p.PrenotatiLista = f.readBool(s, QStringLiteral("PrenotatiLista"), false);
    p.PrenotatiSito = f.readBool(s, QStringLiteral("PrenotatiSito"), false);
    p.MySQLServer = f.readString(s, QStringLiteral("MySQLServer"));
    p.MySQLDatabase = f.readString(s, QStringLiteral("MySQLDatabase"));
    p.MySQLPrefix = f.readString(s, QStringLiteral("MySQLPrefix"));
    p.MySQLPort = f.readInt(s, QStringLiteral("MySQLPort"), 0);
    p.MySQLUsername = f.readString(s, QStringLiteral("MySQLUsername"));
    p.MySQLPassword = readSecret(QStringLiteral("MySQLPassword"), {});
    p.MySQLProtocol = f.readString(s, QStringLiteral("MySQLProtocol"));
    p.MySQLHTTPUrl = f.readString(s, QStringLiteral("MySQLHTTPUrl"));
    p.MySQLHTTPUser = f.readString(s, QStringLiteral("MySQLHTTPUser"));
    p.MySQLHTTPPass = readSecret(QStringLiteral("MySQLHTTPPass"), {});
    p.FTPServer = f.readString(s, QStringLiteral("FTPServer"));
    p.FTPUsername = f.readString(s, QStringLiteral("FTPUsername"));
    p.FTPPassword = readSecret(QStringLiteral("FTPPassword"), {});
    p.FTPFilePath = f.readString(s, QStringLiteral("FTPFilePath"));
    p.FTPPassivo = f.readBool(s, QStringLiteral("FTPPassivo"), false);
    p.FTPSSL = f.readBool(s, QStringLiteral("FTPSSL"), false);
    p.URLSito = f.readString(s, QStringLiteral("URLSito"));
    p.Catalogo = f.readString(s, QStringLiteral("Catalogo"));
    p.CleanURLs = f.readBool(s, QStringLiteral("CleanURLs"), false);
    p.ImageMaxWidth = f.readInt(s, QStringLiteral("ImageMaxWidth"), 800);
    p.ImageMaxHeight = f.readInt(s, QStringLiteral("ImageMaxHeight"), 600);
    p.FirebirdUser = f.readString(s, QStringLiteral("FirebirdUser"), QStringLiteral("SYSDBA"));
    p.FirebirdPassword = readSecret(QStringLiteral("FirebirdPassword"), QStringLiteral("masterkey"));
    p.Scanner = f.readString(s, QStringLiteral("Scanner"));
    p.LastBackup = f.readDate(s, QStringLiteral("LastBackup"), Preferences::neverBackedUp());
    p.OnlyFirst = f.readBool(s, QStringLiteral("OnlyFirst"), true);
    p.Vecchio = f.readBool(kPersonal, QStringLiteral("Vecchio"), false);
    if (secretStore().keepsInSettingsFile())
        protectSecretsInFile();
}

void LoadRepeatDefaults()
{
    RepeatDefaults &r = g_prefs.Ripeti;
    const IniFile &f = ini();
    const QString &s = kRipeti;
    for (int n = 0; n < RepeatDefaults::Slots; ++n) {
        r.Autore[n] = f.readInt(s, QStringLiteral("Autore%1").arg(n + 1), 0);
        r.TipoAutore[n] = f.readInt(s, QStringLiteral("Tipo%1").arg(n + 1), 0);
    }
    r.Editore = f.readInt(s, QStringLiteral("Editore"), 0);
    r.Collana = f.readInt(s, QStringLiteral("Collana"), 0);
    r.Categoria = f.readInt(s, QStringLiteral("Categoria"), 0);
    r.Compratoda = cut(f.readString(s, QStringLiteral("Compratoda")));
    r.Compratoil = f.readDate(s, QStringLiteral("Compratoil"), appClock().today());
    r.UsaCompratoil = f.readBool(s, QStringLiteral("UsaCompratoil"), false);
    r.Posizione = cut(f.readString(s, QStringLiteral("Posizione")));
    r.Lingua = f.readInt(s, QStringLiteral("Lingua"), 0);
    r.LinguaOrig = f.readInt(s, QStringLiteral("LinguaOrig"), 0);
    r.Tipo = f.readInt(s, QStringLiteral("Tipo"), 0);
    r.Stato = f.readInt(s, QStringLiteral("Stato"), 0);
    r.Novita = cut(f.readString(s, QStringLiteral("Novita")));
}

namespace {
bool saveRepeatDefaults(IniFile &f)
{
    const RepeatDefaults &r = g_prefs.Ripeti;
    const QString &s = kRipeti;
    for (int n = 0; n < RepeatDefaults::Slots; ++n) {
        if (!f.writeInt(s, QStringLiteral("Autore%1").arg(n + 1), r.Autore[n])
            || !f.writeInt(s, QStringLiteral("Tipo%1").arg(n + 1), r.TipoAutore[n]))
            return false;
    }
    return f.writeInt(s, QStringLiteral("Editore"), r.Editore) && f.writeInt(s, QStringLiteral("Collana"), r.Collana)
        && f.writeInt(s, QStringLiteral("Categoria"), r.Categoria)
        && f.writeString(s, QStringLiteral("Compratoda"), r.Compratoda)
        && f.writeDate(s, QStringLiteral("Compratoil"), r.Compratoil)
        && f.writeBool(s, QStringLiteral("UsaCompratoil"), r.UsaCompratoil)
        && f.writeString(s, QStringLiteral("Posizione"), r.Posizione)
        && f.writeInt(s, QStringLiteral("Lingua"), r.Lingua) && f.writeInt(s, QStringLiteral("LinguaOrig"), r.LinguaOrig)
        && f.writeInt(s, QStringLiteral("Tipo"), r.Tipo) && f.writeInt(s, QStringLiteral("Stato"), r.Stato)
        && f.writeString(s, QStringLiteral("Novita"), r.Novita);
}

bool saveAll(IniFile &f)
{
    Preferences &p = g_prefs;
    const QString &s = kPreferenze;
    if (!f.writeInt(s, QStringLiteral("DefaultLingua"), p.DefaultLingua)
        || !f.writeString(s, QStringLiteral("CopertinePath"), p.CopertinePath))
        return false;
    p.CopertinePathAbs = AbsoluteCoversFolder(p.CopertinePath);
    return f.writeBool(s, QStringLiteral("AutoEdit"), p.AutoEdit)
        && f.writeBool(s, QStringLiteral("PrenotatiLista"), p.PrenotatiLista)
        && f.writeBool(s, QStringLiteral("PrenotatiSito"), p.PrenotatiSito)
        && f.writeString(s, QStringLiteral("MySQLServer"), p.MySQLServer)
        && f.writeString(s, QStringLiteral("MySQLDatabase"), p.MySQLDatabase)
        && f.writeString(s, QStringLiteral("MySQLPrefix"), p.MySQLPrefix)
        && f.writeInt(s, QStringLiteral("MySQLPort"), p.MySQLPort)
        && f.writeString(s, QStringLiteral("MySQLUsername"), p.MySQLUsername)
        && writeSecret(QStringLiteral("MySQLPassword"), p.MySQLPassword)
        && f.writeString(s, QStringLiteral("MySQLProtocol"), p.MySQLProtocol)
        && f.writeString(s, QStringLiteral("MySQLHTTPUrl"), p.MySQLHTTPUrl)
        && f.writeString(s, QStringLiteral("MySQLHTTPUser"), p.MySQLHTTPUser)
        && writeSecret(QStringLiteral("MySQLHTTPPass"), p.MySQLHTTPPass)
        && f.writeString(s, QStringLiteral("FTPServer"), p.FTPServer)
        && f.writeString(s, QStringLiteral("FTPUsername"), p.FTPUsername)
        && writeSecret(QStringLiteral("FTPPassword"), p.FTPPassword)
        && f.writeString(s, QStringLiteral("FTPFilePath"), p.FTPFilePath)
        && f.writeBool(s, QStringLiteral("FTPPassivo"), p.FTPPassivo)
        && f.writeBool(s, QStringLiteral("FTPSSL"), p.FTPSSL)
        && f.writeString(s, QStringLiteral("URLSito"), p.URLSito)
        && f.writeString(s, QStringLiteral("Catalogo"), p.Catalogo)
        && f.writeBool(s, QStringLiteral("CleanURLs"), p.CleanURLs)
        && f.writeInt(s, QStringLiteral("ImageMaxWidth"), p.ImageMaxWidth)
        && f.writeInt(s, QStringLiteral("ImageMaxHeight"), p.ImageMaxHeight)
        && f.writeString(s, QStringLiteral("FirebirdUser"), p.FirebirdUser)
        && writeSecret(QStringLiteral("FirebirdPassword"), p.FirebirdPassword);
}
} // namespace

void SavePreferences(bool all)
{
    Preferences &p = g_prefs;
    IniFile &f = ini();
    const QString &s = kPreferenze;
    // One write to disk for the whole set.
    IniFile::Batch batch(f);
    if (p.RememberDatabase && !f.writeString(s, QStringLiteral("Firebird"), p.CurrentDatabase))
        return;
    if (all && !saveAll(f))
        return;
    if (!f.writeString(s, QStringLiteral("Scanner"), p.Scanner) || !f.writeDate(s, QStringLiteral("LastBackup"), p.LastBackup)
        || !f.writeBool(s, QStringLiteral("OnlyFirst"), p.OnlyFirst))
        return;
    saveRepeatDefaults(f);
}

bool IsCommerceField(const QString &name)
{
    if (g_prefs.Commercio)
        return false;
    static const char *const fields[] = {"NOVITA", "VENDICHI", "VENDIDATA", "cSCONTO",
                                         "SITO", "COMPRADOVE", "COMPRAPREZZO", "NOTE"};
    for (const char *field : fields)
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CoverRelativePath(const QString &path)
{
    const QString &folder = g_prefs.CopertinePathAbs;
    if (!folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive))
        return path.mid(folder.size());
    return path;
}

QString AbsoluteCoversFolder(const QString &coversPath)
{
    if (coversPath.isEmpty())
        return {};
    QString path = coversPath;
    // Files written on Windows use backslashes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool folderMark = path.endsWith(QLatin1Char('/'));
    path = QDir::cleanPath(QDir(AppPaths::programFolder()).absoluteFilePath(path));
    if (folderMark && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
