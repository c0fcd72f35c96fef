/*
 * Runs SQL batches through the mariadb command-line client, or mysql when mariadb is not found.
 * The constructor writes host, port and the quoted user and password into an owner-only option
 * file in its temporary directory. run() passes that file to the client, feeds the SQL on standard
 * input and times it from start to exit. If the option file cannot be opened, the program path is
 * cleared and isAvailable() turns false.
 */
#include "MariaDbClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

MariaDbClient::MariaDbClient(const ShopConnectionSettings &settings) : m_database(settings.database)
{
    m_program = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("mysql"));
    m_optionFile = m_dir.filePath(QStringLiteral("client.cnf"));
    QFile f(m_optionFile);
    if (!f.open(QIODevice::WriteOnly)) {
        m_program.clear();
        return;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto quoted = [](QString s) {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\n")
                .arg(settings.server)
                .arg(settings.port)
                .arg(quoted(settings.user), quoted(settings.password))
                .toUtf8());
}

double MariaDbClient::run(const QString &sql, QString *error) const
{
    QProcess p;
    p.setProgram(m_program);
    p.setArguments({QStringLiteral("--defaults-extra-file=") + m_optionFile, QStringLiteral("--batch"),
                    QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--database=") + m_database});
    p.setStandardOutputFile(QProcess::nullDevice());
    // The statements go in through standard input: a long batch would not fit
    // on a command line.
    QElapsedTimer t;
    t.start();
    p.start();
    if (!p.waitForStarted(10000)) {
        *error = p.errorString();
        return -1;
    }
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    // The client has ten seconds to start and ten minutes to finish; on timeout it is killed and
    // reaped before -1 is returned.
    if (!p.waitForFinished(600000)) {
        *error = QStringLiteral("mariadb non terminato");
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const double secs = t.nsecsElapsed() / 1e9;
    // A crash or non-zero exit returns -1, with the client's standard error as the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return -1;
    }
    return secs;
}
