/*
 * Implements the catalogue file commands: choosing a file, opening it, copying the empty template
 * to a new file, and making backups. A backup follows a fixed order. BackupDatabase settles the
 * item being edited, commits and closes the connection, and picks a name with BackupTarget.
 * CopyCatalogue then copies the file under the engine's backup mode into a ".part" file, clears
 * the stalled mark in its header, checks that it opens, and renames it. The connection stays
 * closed afterwards, so RunBackup opens the catalogue again.
 */
#include "catalogue/DatabaseCommands.h"

#include "catalogue/BackupMode.h"
#include "catalogue/CatalogueLocation.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

// The same filter is shared by the open dialog and the save dialog.
const QString kFilter = QStringLiteral("Firebird Database (*.fdb);;Tutti i file (*)");
// Both the control connection and the check connection attach locally with this login.
const fb::Credentials kLocalLogin{QStringLiteral("SYSDBA"), QString()};

// A function-local static holds the hook. It is empty by default, so the copy loop skips the call.
std::function<void(qint64)> &copyHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// Every failure becomes a std::runtime_error. BackupDatabase catches it and shows its text.
[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// A file copied in backup mode is marked "stalled" in its header (its changes
// would be in a delta file). The copy is whole without them: clear the mark as
// the engine's own fix-up (nbackup -F) does. Header page of on-disk structure
// 12: the ODS version is the 16-bit word at 18, the flags word at 42 holds the
// backup state in bits 10 and 11.
void fixUpCopy(QFile &copy)
{
    // After writing, the file position is at the end, so the header must be read from offset 0.
    if (!copy.seek(0))
        fail(copy.errorString());
    QByteArray header = copy.read(64);
    if (header.size() < 64)
        fail(QStringLiteral("Copia incompleta"));
    // The two bytes are read as a little-endian word and the top bit is dropped. For example,
    // bytes 0x0C and 0x80 still give 12.
    const int ods = (static_cast<unsigned char>(header[19]) << 8 | static_cast<unsigned char>(header[18])) & 0x7FFF;
    if (ods != 12)
        fail(QStringLiteral("Versione del file non prevista (ODS %1)").arg(ods));
    // Bits 10 and 11 of the little-endian word at 42 fall in its high byte at 43, where they are
    // the mask 0x0C. Only that one byte is rewritten.
    char flags = header[43];
    flags = char(flags & ~0x0C);
    // The flush makes sure the cleared mark is written before the check connection attaches to the
    // file.
    if (!copy.seek(43) || copy.write(&flags, 1) != 1 || !copy.flush())
        fail(copy.errorString());
}

} // namespace

// This replaces any earlier hook. An empty function turns the hook off.
void DatabaseCommands::setCopyHook(std::function<void(qint64)> hook) { copyHook() = std::move(hook); }

void DatabaseCommands::CopyCatalogue(const QString &source, const QString &target)
{
    // An existing target is refused up front, because QFile::rename at the end would not overwrite
    // it either.
    if (QFileInfo::exists(target))
        fail(QStringLiteral("Il file \"%1\" esiste già.").arg(target));
    // The copy grows under a ".part" name, so a half-made file never carries the target's name. A
    // ".part" file left by an earlier failure is removed first.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // out is declared outside the try block so that the catch block can close it before deleting
    // the file.
    QFile out(part);
    try {
        {
            fb::Connection control;
            control.attach(QString(), source, kLocalLogin);
            // Backup mode begins before the source is opened, so every byte read comes from the
            // file while it is held still.
            BackupMode frozen(control);
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly))
                fail(in.errorString());
            // The file is opened ReadWrite rather than write-only, because fixUpCopy reads the
            // header back. Only the owner gets read and write permission.
            if (!out.open(QIODevice::ReadWrite) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                fail(out.errorString());
            // The copy reads 1 MiB blocks. A 3 MiB file gives three full reads, then a read of 0
            // that ends the loop.
            QByteArray block(1 << 20, Qt::Uninitialized);
            qint64 copied = 0;
            for (;;) {
                const qint64 n = in.read(block.data(), block.size());
                if (n < 0)
                    fail(in.errorString());
                if (n == 0)
                    break;
                if (out.write(block.constData(), n) != n)
                    fail(out.errorString());
                copied += n;
                // The hook gets the running total, for example 1048576, then 2097152.
                if (copyHook())
                    copyHook()(copied);
            }
            // Another program that ended backup mode meanwhile let the file change under the copy.
            if (!frozen.stillHeld())
                fail(QStringLiteral("La modalità backup è stata interrotta durante la copia."));
            // Ending backup mode and detaching explicitly lets their errors surface here, inside
            // the try block.
            frozen.end();
            control.detach();
        }
        // The header is fixed only after backup mode has ended, and the .part file is still open
        // at that point.
        fixUpCopy(out);
        out.close();
        // Closing the file can reveal a write error that was held back until now.
        if (out.error() != QFileDevice::NoError)
            fail(out.errorString());
        // The copy must open and read as a catalogue before it counts.
        fb::Connection check;
        check.attach(QString(), part, kLocalLogin);
        {
            fb::Transaction tr(check);
            // The query must find the LIBRI table and read from it. The count it returns is not
            // used.
            fb::Statement st(tr, QStringLiteral("SELECT COUNT(*) FROM LIBRI"));
            st.open();
            st.fetch();
        }
        check.detach();
        // The rename is the last step, so the target appears only once the copy has passed the
        // check.
        if (!QFile::rename(part, target))
            fail(QStringLiteral("Non riesco a scrivere \"%1\".").arg(target));
    } catch (...) {
        // The file is closed before it is removed, and the exception is rethrown for the caller to
        // report.
        out.close();
        QFile::remove(part);
        throw;
    }
}

QString DatabaseCommands::LocationOfFile(const QString &file, const QString &programFolder)
{
    const QString abs = QFileInfo(file).absoluteFilePath();
    // For example, with the program folder at C:/App, the file C:/App/data/x.fdb gives
    // ":data/x.fdb". A file on D: gives back an absolute path, so the result is ":D:/x.fdb".
    const QString rel = QDir(programFolder).relativeFilePath(abs);
    // Not reachable by a relative path (another drive): keep it absolute.
    return QStringLiteral(":") + (QDir::isAbsolutePath(rel) ? abs : rel);
}

QString DatabaseCommands::BackupFileName(const QString &baseName, const QDate &day)
{
    return baseName + QLatin1Char(' ') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".fdb");
}

QString DatabaseCommands::BackupTarget(const QString &folder, const QString &baseName, const QDateTime &now)
{
    const QDir dir(folder);
    // The first backup of a day gets the plain day name.
    const QString day = dir.filePath(BackupFileName(baseName, now.date()));
    if (!QFileInfo::exists(day))
        return day;
    const QString stem = baseName + QLatin1Char(' ') + now.toString(QStringLiteral("yyyyMMdd "));
    // After the day name, the time is added: first hours and minutes, then seconds, then "-2",
    // "-3" and so on after the seconds. Some name is always free, so the loop always ends.
    for (const char *format : {"HHmm", "HHmmss"}) {
        const QString path = dir.filePath(stem + now.toString(QString::fromLatin1(format)) + QStringLiteral(".fdb"));
        if (!QFileInfo::exists(path))
            return path;
    }
    for (int n = 2;; ++n) {
        const QString path =
            dir.filePath(stem + now.toString(QStringLiteral("HHmmss")) + QStringLiteral("-%1.fdb").arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool DatabaseCommands::OnServer()
{
    // A non-empty server part means the database is remote. A local file has an empty server part.
    return !CatalogueLocation::parse(prefs().CurrentDatabase, AppPaths::programFolder()).server.isEmpty();
}

QString DatabaseCommands::ChooseFile() const
{
    const QString file =
        userDialogs().openFile(QStringLiteral("Scegli il database"), AppPaths::programFolder(), kFilter);
    // Empty is returned both when the dialog is cancelled and when the chosen file does not exist.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QString();
    return LocationOfFile(file, AppPaths::programFolder());
}

bool DatabaseCommands::OpenDatabase(const QString &text)
{
    Preferences &p = prefs();
    // The request is recorded before the comparison. Every refusal below puts it back to
    // CurrentDatabase.
    p.RequestedDatabase = text;
    if (text == p.CurrentDatabase)
        return false;
    // The item being edited is settled first: a pending new one is dropped, a changed one saved if the user says so.
    if (!m_arc.SettleItemEdit()) {
        p.RequestedDatabase = p.CurrentDatabase;
        return false;
    }
    try {
        // A retaining commit saves the changes while the current catalogue stays usable if the
        // switch fails later.
        if (m_arc.TransFB.isActive())
            m_arc.TransFB.commitRetaining();
    } catch (const std::exception &e) {
        // Closing now would roll the changes back: the open catalogue stays, with them.
        p.RequestedDatabase = p.CurrentDatabase;
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Non sono riuscito a salvare le modifiche nel database aperto, che resta "
                                             "aperto:\n") +
                                  ErrorText(e),
                              UserDialogs::Icon::Error);
        return false;
    }
    p.RememberDatabase = false;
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
    // The template lives in the program folder. Owner write permission is added so the new file
    // can be written even if the template was read-only.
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
        // The week is counted from the start of LastBackup's day, so the offer is due 604800
        // seconds after that midnight.
        const QDateTime last = p.LastBackup.startOfDay();
        if (last.secsTo(appClock().now()) < 7LL * 24 * 3600)
            return false;
        if (userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Vuoi fare il backup?"),
                                  UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
            return false;
    }
    try {
        // The source path is taken before the connection closes: from the live connection when
        // attached, otherwise from the stored location.
        const QString source = m_arc.UCFireBird.isAttached()
                                   ? m_arc.UCFireBird.path()
                                   : CatalogueLocation::parse(p.CurrentDatabase, AppPaths::programFolder()).path;
        // The open connection is closed because CopyCatalogue attaches its own. The commit here is
        // a full commit, and the pump lets pending events run after the close.
        if (m_arc.Connected()) {
            // The item being edited is settled first: a pending new one is dropped, never saved half-made.
            if (!m_arc.SettleItemEdit())
                return false;
            if (m_arc.TransFB.isActive())
                m_arc.TransFB.commit();
            m_arc.CloseConnection();
            eventPump().pump();
        }
        const QDir folder(AppPaths::programFolder());
        // The result of mkpath is not checked. If the folder is missing, the copy fails when it
        // opens the target.
        folder.mkpath(QStringLiteral("backup"));
        const QString target =
            BackupTarget(folder.filePath(QStringLiteral("backup")), p.DatabaseBaseName, appClock().now());
        CopyCatalogue(source, target);
        // LastBackup changes only after a successful copy, so a failed backup is offered again
        // next time.
        p.LastBackup = appClock().today();
        return true;
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Backup"), ErrorText(e), UserDialogs::Icon::Error);
        return false;
    }
}

void DatabaseCommands::RunBackup()
{
    // A forced BackupDatabase skips the server check, so the refusal for a server database is made
    // here.
    if (OnServer()) {
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Non è possibile eseguire il backup di un database su server."),
                              UserDialogs::Icon::Error);
        return;
    }
    if (BackupDatabase(true))
        userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Il backup è stato eseguito!"),
                              UserDialogs::Icon::Information);
    // The catalogue is opened again after any outcome past the server check, because
    // BackupDatabase may have closed it.
    m_arc.OpenCatalogue(true, true);
}
