/*
 * Each Diag call is passed on to the sink that diagSink() returns at that moment; the other
 * helpers turn log text into lines and write them to a dated file in the program folder.
 */
#include "core/Diag.h"

#include "core/AppPaths.h"
#include "core/Seams.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

void DiagBegin() { diagSink().begin(); }
void DiagLog(const QString &text) { diagSink().log(text); }
void DiagStep() { diagSink().step(); }
void DiagEnd() { diagSink().end(); }
void DiagFree() { diagSink().free(); }
void DiagRun(const std::function<void()> &work) { diagSink().run(work); }

QStringList DiagLines(const QString &text)
{
    // Built once; "\r\n" comes first in the pattern so a CR LF pair counts as one break rather
    // than leaving an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

QString DiagLogFileName(const QDateTime &at)
{
    // The name goes down to the minute, so two saves in the same minute land on the same file and
    // the later one replaces it.
    return AppPaths::executableName() + QLatin1Char(' ') + at.toString(QStringLiteral("yyyyMMdd-HHmm"))
        + QStringLiteral(".log");
}

QString SaveDiagLog(const QStringList &lines)
{
    const QString path = AppPaths::programFolder() + QLatin1Char('/') + DiagLogFileName(appClock().now());
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    // Every line, the last included, ends with LF; a short write counts as a failure just like a
    // failed open or commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Impossibile scrivere %1: %2").arg(path, f.errorString()).toStdString());
    return path;
}
