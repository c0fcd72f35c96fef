#include "catalogue/SchemaUpgrade.h"

#include "catalogue/UpdateScripts.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Diag.h"
#include "core/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

namespace {

const QString kHeading = QStringLiteral("Aggiornamento database:");
const QString kSuccess = QStringLiteral("Aggiornamento completato con successo.");
const QString kErrors = QStringLiteral("Aggiornamento terminato con errori.");
const QString kSupport = QStringLiteral("\r\nSe i problemi persistono contatta l'assistenza.");

std::function<void(int)> &programEnd()
{
    static std::function<void(int)> end = [](int code) { std::exit(code); };
    return end;
}

} // namespace

DBUpdater::DBUpdater(fb::Connection &connection, const QString &folder) : m_conn(connection), m_folder(folder) {}

void DBUpdater::setProgramEnd(std::function<void(int)> end)
{
    programEnd() = end ? std::move(end) : [](int code) { std::exit(code); };
}

void DBUpdater::endProgram(int code) { programEnd()(code); }

void DBUpdater::beginOnce()
{
    if (m_begun)
        return;
    m_begun = true;
    DiagBegin();
    DiagLog(kHeading);
}

bool DBUpdater::RunUpgradeScript(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    try {
        fb::Transaction tr(m_conn);
        fb::Script::run(tr, text);
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        const QString msg = dynamic_cast<const fb::Error *>(&e) ? static_cast<const fb::Error &>(e).text()
                                                                 : QString::fromUtf8(e.what());
        DiagLog(msg + QStringLiteral("\r\n") + text);
        return false;
    }
}

DBUpdater::Outcome DBUpdater::runUpdateFiles()
{
    const QDir dir(m_folder);
    if (dir.entryList({QStringLiteral("Update??.sql")}, QDir::Files).isEmpty())
        return Nothing;
    bool running = true;
    bool found = false;
    bool error = false;
    for (int n = 0; n <= 99; ++n) {
        const QString path = dir.absoluteFilePath(QStringLiteral("Update%1.sql").arg(n, 2, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path))
            continue;
        try {
            if (!found)
                beginOnce();
            found = true;
            DiagLog(path);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()).toStdString());
            QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            f.close();
            if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("BDE "))) {
                running = false;
                lines.removeFirst();
            } else if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("UNIDAC "))) {
                running = true;
                lines.removeFirst();
            }
            if (!running)
                continue;
            if (RunUpgradeScript(lines.join(QLatin1Char('\n'))))
                QFile::remove(path);
            else
                error = true;
        } catch (const std::exception &e) {
            error = true;
            beginOnce();
            DiagLog(QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + path);
        }
    }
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
        return Failed;
    }
    if (revision >= SQLUpdate::CurrentRevision && low >= SQLUpdate::CurrentLowVersion)
        return Nothing;

    beginOnce();
    for (int r = revision + 1; r <= SQLUpdate::CurrentRevision; ++r) {
        DiagLog(QStringLiteral("Update %1").arg(r, 2, 10, QLatin1Char('0')));
        QString script;
        try {
            script = SQLUpdate::scriptFor(r);
        } catch (const std::out_of_range &) {
            // Files older than the first revision in the table cannot be upgraded.
            throw std::runtime_error(
                QStringLiteral("Revisione %1 non aggiornabile").arg(r).toStdString());
        }
        RunUpgradeScript(script);
    }
    try {
        fb::Statement up(tr, QStringLiteral("UPDATE VERSIONE SET HIGHVERSION = :H, LOWVERSION = :L, REVISION = :R, "
                                            "BUILD = :B WHERE ID = 1"));
        up.setParam(QStringLiteral("H"), SQLUpdate::CurrentHighVersion);
        up.setParam(QStringLiteral("L"), SQLUpdate::CurrentLowVersion);
        up.setParam(QStringLiteral("R"), SQLUpdate::CurrentRevision);
        up.setParam(QStringLiteral("B"), SQLUpdate::CurrentBuild);
        up.execute();
        tr.commitRetaining();
        tr.commit();
    } catch (const fb::Error &e) {
        DiagLog(e.text());
        DiagLog(kErrors);
        DiagLog(kSupport);
        return Failed;
    }
    DiagLog(kSuccess);
    return Upgraded;
}

DBUpdater::Outcome DBUpdater::UpgradeSchema()
{
    Outcome outcome = Nothing;
    try {
        if (!m_conn.isAttached() && m_connect)
            m_connect();
        const Outcome files = runUpdateFiles();
        outcome = files;
        if (files != Failed) {
            const Outcome builtIn = runBuiltIn();
            if (builtIn == Upgraded || builtIn == Failed)
                outcome = builtIn;
        }
    } catch (const std::exception &e) {
        if (m_begun)
            DiagLog(QString::fromUtf8(e.what()));
        outcome = Failed;
    }
    if (m_begun) {
        DiagEnd();
        DiagFree();
    }
    if (outcome == Failed) {
        userDialogs().message(QStringLiteral("Errore:"), QStringLiteral("Non riesco ad aprire il database."),
                              UserDialogs::Icon::Error);
        endProgram(2);
    }
    return outcome;
}
