/*
 * Keeps the FTP traffic log. open() points the file at a folder for appending. sent(), received()
 * and status() each hand their text to write(), which tags every line with a direction and the
 * local time. While no file is open nothing is written, so an empty folder or a file that failed
 * to open simply turns logging off.
 */
#include "sync/remote/FtpTrafficLog.h"

#include <QDateTime>
#include <QDir>

void FtpTrafficLog::open(const QString &folder)
{
    close();
    if (folder.isEmpty())
        return;
    m_file.setFileName(QDir(folder).filePath(FileName));
    // A log that cannot be written must not stop the transfers.
    (void)m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void FtpTrafficLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

// Matches the PASS verb in any case, but only as a whole word: "pass x" becomes "PASS ***", while
// "PASSWORD" or "PASV" go through unchanged.
QString FtpTrafficLog::masked(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (trimmed.left(4).compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0
        && (trimmed.size() == 4 || trimmed.at(4).isSpace()))
        return QStringLiteral("PASS ***");
    return command;
}

void FtpTrafficLog::sent(const QString &command)
{
    write("Sent", command);
}

void FtpTrafficLog::received(const QString &reply)
{
    write("Recv", reply);
}

void FtpTrafficLog::status(const QString &text)
{
    write("Stat", text);
}

void FtpTrafficLog::write(const char *direction, const QString &text)
{
    if (!m_file.isOpen())
        return;
    // There is one stamp per call, so every line of a multi-line reply carries the same time.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString clean = line;
        if (clean.endsWith(QLatin1Char('\r')))
            clean.chop(1);
        if (qstrcmp(direction, "Sent") == 0)
            clean = masked(clean);
        m_file.write(QStringLiteral("%1 %2: %3\n").arg(QLatin1String(direction), stamp, clean).toUtf8());
    }
    m_file.flush();
}
