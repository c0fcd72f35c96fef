#include "catalogue/DatabaseCommands.h"

#include "catalogue/CatalogueLocation.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("Firebird Database (*.fdb);;Tutti i file (*)");

} // namespace

QString DatabaseCommands::LocationOfFile(const QString &file, const QString &programFolder)
{
    const QString abs = QFileInfo(file).absoluteFilePath();
    const QString rel = QDir(programFolder).relativeFilePath(abs);
    // Not reachable by a relative path (another drive): keep it absolute.
    return QStringLiteral(":") + (QDir::isAbsolutePath(rel) ? abs : rel);
}

QString DatabaseCommands::BackupFileName(const QString &baseName, const QDate &day)
{
    return baseName + QLatin1Char(' ') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".fdb");
}

bool DatabaseCommands::OnServer()
{
    return !CatalogueLocation::parse(prefs().CurrentDatabase, AppPaths::programFolder()).server.isEmpty();
}

QString DatabaseCommands::ChooseFile() const
{
    const QString file =
        userDialogs().openFile(QStringLiteral("Scegli il database"), AppPaths::programFolder(), kFilter);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QString();
    return LocationOfFile(file, AppPaths::programFolder());
}

bool DatabaseCommands::OpenDatabase(const QString &text)
{
    Preferences &p = prefs();
    p.RequestedDatabase = text;
    if (text == p.CurrentDatabase)
        return false;
    p.RememberDatabase = false;
    try {
        if (m_arc.TransFB.isActive())
            m_arc.TransFB.commitRetaining();
    } catch (const std::exception &) {
    }
    m_arc.CloseConnection();
    m_arc.OpenCatalogue(true, true);
    return true;
}

void DatabaseCommands::CreateEmptyDatabase()
{
    const QString file = userDialogs().saveFile(QStringLiteral("Scegli il nome del nuovo database"),
                                                AppPaths::programFolder(), kFilter, QStringLiteral("fdb"));
    if (!file.isEmpty())
        CreateEmptyDatabaseAt(file);
}

bool DatabaseCommands::CreateEmptyDatabaseAt(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    const QString templ = QDir(AppPaths::programFolder()).filePath(QStringLiteral("libriempty.fdb.private"));
    QFile target(path);
    if (!QFile::copy(templ, path) || !target.setPermissions(target.permissions() | QFileDevice::WriteOwner)) {
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Non sono riuscito a creare il nuovo database."),
                              UserDialogs::Icon::Error);
        return false;
    }
    return true;
}

bool DatabaseCommands::BackupDatabase(bool forced)
{
    Preferences &p = prefs();
    if (!forced) {
        if (OnServer())
            return false;
        const QDateTime last = p.LastBackup.startOfDay();
        if (last.secsTo(appClock().now()) < 7LL * 24 * 3600)
            return false;
        if (userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Vuoi fare il backup?"),
                                  UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
            return false;
    }
    try {
        const QString source = m_arc.UCFireBird.isAttached()
                                   ? m_arc.UCFireBird.path()
                                   : CatalogueLocation::parse(p.CurrentDatabase, AppPaths::programFolder()).path;
        // A consistent copy needs the file closed.
        if (m_arc.Connected()) {
            if (m_arc.TransFB.isActive())
                m_arc.TransFB.commit();
            m_arc.CloseConnection();
            eventPump().pump();
        }
        const QString target =
            QDir(AppPaths::programFolder())
                .filePath(QStringLiteral("backup/") + BackupFileName(p.DatabaseBaseName, appClock().today()));
        if (QFile::exists(target)) {
            userDialogs().message(QStringLiteral("Attenzione:"),
                                  QStringLiteral("Esiste già un backup di oggi: ") + QDir::toNativeSeparators(target),
                                  UserDialogs::Icon::Warning);
            return false;
        }
        QFile file(source);
        if (!file.copy(target)) {
            userDialogs().message(QStringLiteral("Attenzione:"), file.errorString(), UserDialogs::Icon::Warning);
            return false;
        }
        p.LastBackup = appClock().today();
        return true;
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Backup"), ErrorText(e), UserDialogs::Icon::Error);
        return false;
    }
}

void DatabaseCommands::RunBackup()
{
    if (OnServer()) {
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Non è possibile eseguire il backup di un database su server."),
                              UserDialogs::Icon::Error);
        return;
    }
    if (BackupDatabase(true))
        userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Il backup è stato eseguito!"),
                              UserDialogs::Icon::Information);
    m_arc.OpenCatalogue(true, true);
}
