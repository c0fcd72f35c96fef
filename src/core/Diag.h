#pragma once
// The progress and diagnostics log as every subsystem calls it. The calls go
// to the installed DiagSink: the progress window in the program, a headless
// log elsewhere.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

void DiagBegin();
void DiagLog(const QString &text);
void DiagStep();
void DiagEnd();
void DiagFree();
// WORK run while the progress window keeps painting (see DiagSink::run).
void DiagRun(const std::function<void()> &work);

// TEXT split into log lines (CR LF, CR and LF all break).
QStringList DiagLines(const QString &text);
// "<executable name> yyyymmdd-hhnn.log" for AT.
QString DiagLogFileName(const QDateTime &at);
// Writes LINES to the log file for now in the program folder, replacing a
// file of that name; returns its path. Throws std::runtime_error on failure.
QString SaveDiagLog(const QStringList &lines);
