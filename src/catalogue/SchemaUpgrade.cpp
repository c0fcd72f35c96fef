/*
 * Upgrades an attached catalogue in two stages and reports progress through the Diag log.
 * UpgradeSchema connects if needed and refuses a catalogue whose VERSIONE row is ahead of the
 * SQLUpdate numbers. It then runs whichever of Update00.sql to Update99.sql exist in the folder.
 * Unless those failed, it runs the built-in script of each revision above the stored one, stamping
 * each revision as it finishes. beginOnce opens the log at most once per object, and the same
 * m_begun flag decides whether UpgradeSchema closes it. A Failed outcome shows an error dialog and
 * calls the replaceable program-end hook with code 2.
 */
#include "catalogue/SchemaUpgrade.h"

#include "catalogue/UpdateScripts.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Diag.h"
#include "core/TextCodec.h"
#include "core/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

namespace {

// User-facing texts: the heading is logged once when the log opens, the error and support texts
// close a failed stage, the success text closes a completed one, and the newer-version text serves
// both as exception message and dialog text.
const QString kHeading = QStringLiteral("Aggiornamento database:");
const QString kSuccess = QStringLiteral("Aggiornamento completato con successo.");
const QString kErrors = QStringLiteral("Aggiornamento terminato con errori.");
const QString kSupport = QStringLiteral("\r\nSe i problemi persistono contatta l'assistenza.");
const QString kNewer = QStringLiteral("Il database è stato creato da una versione più recente del programma.");

// The hook lives in a function-local static shared by every DBUpdater; it stays empty until
// setStatementHook installs one, and it is handed to every script run.
std::function<void(const QString &)> &statementHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Thrown only by refuseNewer; UpgradeSchema catches it as a plain std::exception, while m_newer
// tells the final dialog which text to show.
struct NewerCatalogue : std::runtime_error
{
    NewerCatalogue() : std::runtime_error(kNewer.toStdString()) {}
};

// Also a function-local static, so the default std::exit is in place before any setter runs.
std::function<void(int)> &programEnd()
{
    static std::function<void(int)> end = [](int code) { std::exit(code); };
    return end;
}

} // namespace

DBUpdater::DBUpdater(fb::Connection &connection, const QString &folder) : m_conn(connection), m_folder(folder) {}

void DBUpdater::setProgramEnd(std::function<void(int)> end)
{
    // An empty function restores the default exit, so endProgram always has something to call.
    programEnd() = end ? std::move(end) : [](int code) { std::exit(code); };
}

void DBUpdater::endProgram(int code) { programEnd()(code); }

void DBUpdater::setStatementHook(std::function<void(const QString &)> hook) { statementHook() = std::move(hook); }

void DBUpdater::beginOnce()
{
    // Both stages and the file-error handler call this; the flag gives one DiagBegin and one
    // heading per object.
    if (m_begun)
        return;
    m_begun = true;
    DiagBegin();
    DiagLog(kHeading);
}

bool DBUpdater::RunUpgradeScript(const QString &text)
{
    // A blank or whitespace-only script counts as success without opening a transaction.
    if (text.trimmed().isEmpty())
        return true;
    try {
        // A statement can take many seconds on a large catalogue: the log window keeps working meanwhile.
        DiagRun([&] {
            // The whole script shares one transaction, and commit is reached only after every
            // statement ran without throwing.
            fb::Transaction tr(m_conn);
            fb::Script::run(tr, text, statementHook());
            tr.commit();
        });
        return true;
    } catch (const std::exception &e) {
        // Engine errors carry their own text; any other exception falls back to what(), read as
        // UTF-8.
        const QString msg = dynamic_cast<const fb::Error *>(&e) ? static_cast<const fb::Error &>(e).text()
                                                                 : QString::fromUtf8(e.what());
        DiagLog(msg + QStringLiteral("\r\n") + text);
        return false;
    }
}

DBUpdater::Outcome DBUpdater::runUpdateFiles()
{
    const QDir dir(m_folder);
    // Quick exit when no file matches the two-character pattern, so the log is not opened for a
    // folder without update files.
    if (dir.entryList({QStringLiteral("Update??.sql")}, QDir::Files).isEmpty())
        return Nothing;
    // running carries over from file to file: a first line starting with "BDE " turns skipping on
    // for that file and later unmarked ones, and "UNIDAC " turns it back off; the marker line is
    // dropped before running.
    bool running = true;
    bool found = false;
    bool error = false;
    for (int n = 0; n <= 99; ++n) {
        // The number is zero-padded to two digits, e.g. 7 gives Update07.sql, so files run in
        // numeric order.
        const QString path = dir.absoluteFilePath(QStringLiteral("Update%1.sql").arg(n, 2, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path))
            continue;
        try {
            // The log opens on the first file that exists.
            if (!found)
                beginOnce();
            found = true;
            DiagLog(path);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()).toStdString());
            QStringList lines = decodeUtf8Or1252(f.readAll()).split(QLatin1Char('\n'));
            f.close();
            if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("BDE "))) {
                running = false;
                lines.removeFirst();
            } else if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("UNIDAC "))) {
                running = true;
                lines.removeFirst();
            }
            // Skipped files are neither run nor deleted.
            if (!running)
                continue;
            // Only a file whose script succeeded is deleted; a failed one stays, marks the stage
            // as failed, and the loop still goes on with the next number.
            if (!RunUpgradeScript(lines.join(QLatin1Char('\n'))))
                error = true;
            else if (!f.remove())
                // It would run again at every opening: say so.
                DiagLog(QStringLiteral("Non riesco a cancellare il file \"%1\" (%2): sarà eseguito di nuovo alla "
                                       "prossima apertura.")
                            .arg(path, f.errorString()));
        } catch (const std::exception &e) {
            // An unreadable file is an error like a failed script; beginOnce returns at once if
            // the log is already open.
            error = true;
            beginOnce();
            DiagLog(QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + path);
        }
    }
    // One failed file makes the whole stage Failed even when others succeeded.
    if (error) {
        DiagLog(kErrors);
        DiagLog(kSupport);
        return Failed;
    }
    if (found) {
        DiagLog(kSuccess);
        return Upgraded;
    }
    return Nothing;
}

void DBUpdater::refuseNewer()
{
    fb::Transaction tr(m_conn);
    fb::Statement v(tr, QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION FROM VERSIONE WHERE ID = 1"));
    v.open();
    if (!v.fetch())
        return; // the built-in stage reports the missing row
    // With current numbers 1.2 revision 25: stored 1.3 rev 20 is refused, stored 1.1 rev 30 is
    // also refused because the revision test stands alone, and 1.2 rev 25 passes.
    const int high = v.value(0).toInt(), low = v.value(1).toInt(), revision = v.value(2).toInt();
    // Its schema is unknown here: upgrading or stamping it would damage it.
    if (high > SQLUpdate::CurrentHighVersion ||
        (high == SQLUpdate::CurrentHighVersion && low > SQLUpdate::CurrentLowVersion) ||
        revision > SQLUpdate::CurrentRevision) {
        // Set before throwing so UpgradeSchema's dialog shows the newer-version text.
        m_newer = true;
        throw NewerCatalogue();
    }
}

QStringList DBUpdater::libriColumns()
{
    fb::Transaction tr(m_conn);
    // TRIM drops the blank padding of the fixed-width name column, so names compare as plain text.
    fb::Statement st(tr, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                        "WHERE RDB$RELATION_NAME = 'LIBRI'"));
    st.open();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    return out;
}

void DBUpdater::stampRevision(int revision)
{
    // Each finished revision is recorded at once, so an interrupted run resumes after it.
    fb::Transaction tr(m_conn);
    // The REVISION < :R condition never lowers a stored revision, so repeating a stamp changes
    // nothing.
    fb::Statement up(tr, QStringLiteral("UPDATE VERSIONE SET REVISION = :R WHERE ID = 1 AND REVISION < :R"));
    up.setParam(QStringLiteral("R"), revision);
    up.execute();
    tr.commit();
}

DBUpdater::Outcome DBUpdater::runBuiltIn()
{
    fb::Transaction tr(m_conn);
    int low = 0, revision = 0;
    try {
        fb::Statement v(tr, QStringLiteral("SELECT LOWVERSION, REVISION FROM VERSIONE WHERE ID = 1"));
        v.open();
        if (!v.fetch())
            return Failed;
        low = v.value(0).toInt();
        revision = v.value(1).toInt();
        v.close();
        tr.commit();
    } catch (const fb::Error &) {
        // An unreadable version row fails the stage without opening the log.
        return Failed;
    }
    // Both conditions must hold to skip: e.g. revision 25 with low version 1 still enters, runs no
    // revision script, and only rewrites the version row.
    if (revision >= SQLUpdate::CurrentRevision && low >= SQLUpdate::CurrentLowVersion)
        return Nothing;

    beginOnce();
    const auto failed = [] {
        DiagLog(kErrors);
        DiagLog(kSupport);
        return Failed;
    };
    // Starts one past the stored revision, e.g. stored 22 runs 23, 24 and 25, each in its own
    // transaction.
    for (int r = revision + 1; r <= SQLUpdate::CurrentRevision; ++r) {
        DiagLog(QStringLiteral("Update %1").arg(r, 2, 10, QLatin1Char('0')));
        QString script;
        try {
            // The LIBRI columns are read again for every revision, so each script sees columns
            // that the previous one added or renamed.
            script = SQLUpdate::remainingScript(r, libriColumns());
        } catch (const std::out_of_range &) {
            // Files older than the first revision in the table cannot be upgraded.
            throw std::runtime_error(
                QStringLiteral("Revisione %1 non aggiornabile").arg(r).toStdString());
        }
        // A revision whose statements failed is never recorded: the next opening tries it again.
        if (!RunUpgradeScript(script))
            return failed();
        stampRevision(r);
    }
    try {
        // BUILD only grows: MAXVALUE keeps a stored build higher than CurrentBuild, and COALESCE
        // treats a null build as 0.
        fb::Statement up(tr, QStringLiteral("UPDATE VERSIONE SET HIGHVERSION = :H, LOWVERSION = :L, REVISION = :R, "
                                            "BUILD = MAXVALUE(COALESCE(BUILD, 0), CAST(:B AS INTEGER)) WHERE ID = 1"));
        up.setParam(QStringLiteral("H"), SQLUpdate::CurrentHighVersion);
        up.setParam(QStringLiteral("L"), SQLUpdate::CurrentLowVersion);
        up.setParam(QStringLiteral("R"), SQLUpdate::CurrentRevision);
        up.setParam(QStringLiteral("B"), SQLUpdate::CurrentBuild);
        up.execute();
        tr.commitRetaining();
        tr.commit();
    } catch (const fb::Error &e) {
        DiagLog(e.text());
        return failed();
    }
    DiagLog(kSuccess);
    return Upgraded;
}

DBUpdater::Outcome DBUpdater::UpgradeSchema()
{
    Outcome outcome = Nothing;
    try {
        // The connector runs only when the connection is not attached and one was set; its
        // exceptions land in the catch below.
        if (!m_conn.isAttached() && m_connect)
            m_connect();
        refuseNewer();
        const Outcome files = runUpdateFiles();
        // The file stage's result stands unless the built-in stage upgraded or failed; a failed
        // file stage skips the built-in stage entirely.
        outcome = files;
        if (files != Failed) {
            const Outcome builtIn = runBuiltIn();
            if (builtIn == Upgraded || builtIn == Failed)
                outcome = builtIn;
        }
    } catch (const std::exception &e) {
        // Errors raised before the log opened, such as a refused newer catalogue, are not logged;
        // only the dialog reports them.
        if (m_begun)
            DiagLog(QString::fromUtf8(e.what()));
        outcome = Failed;
    }
    if (m_begun) {
        DiagEnd();
        DiagFree();
    }
    if (outcome == Failed) {
        userDialogs().message(QStringLiteral("Errore:"),
                              m_newer ? kNewer : QStringLiteral("Non riesco ad aprire il database."),
                              UserDialogs::Icon::Error);
        // If an installed hook returns instead of exiting, Failed is still returned to the caller.
        endProgram(2);
    }
    return outcome;
}
