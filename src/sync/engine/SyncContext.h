#pragma once
// What the parts of a synchronisation share: the catalogue's data module, the
// remote session, the mode flags, the work list and the seams through which
// the run reaches the window (log, bars, message pump, message boxes).
#include "core/Seams.h"
#include "sync/engine/SyncOperations.h"
#include "sync/engine/SyncProgressBar.h"
#include "sync/engine/SyncSession.h"
#include "sync/engine/WorkList.h"

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

class TArc;
struct Preferences;

// The run-time's abort: the caller's handler shows its text.
class SyncAbort : public std::runtime_error
{
public:
    SyncAbort();
    static QString Text() { return QStringLiteral("Operation aborted"); }
};

class SyncContext
{
public:
    SyncContext(TArc &arc, Preferences &prefs);

    TArc &Arc;
    Preferences &Prefs;
    SyncSession Session;
    WorkList vtProduct;
    SyncFlags Flags;
    bool Debug = false; // the "Debug" check-box
    bool AbortRequested = false;

    // Seams; every pointer may be left null.
    LogSink *LogTarget = nullptr;
    SyncProgressBar *ProgressBar1 = nullptr;
    SyncProgressBar *ProgressBar2 = nullptr;
    EventPump *Pump = nullptr;
    UserDialogs *Dialogs = nullptr;
    std::function<void()> ClearLog;
    std::function<void(const QString &)> SetCaption;

    // Folder of "ftp.log" and of the saved log.
    QString ProgramFolder;

    void Log(const QString &line) const;
    void PumpEvents() const;
    void Message(const QString &caption, const QString &text) const;
    bool Ask(const QString &caption, const QString &text) const;
    void StepBar1() const;
    void StepBar2() const;
    void ResetBar2(int maximum) const;
    int Bar2Position() const;

    // Session start: logs "Inizio: ", sets up FTP (connects and lists unless
    // OnlyData) and MySQL; a failure shows "Sync.Init" and gives false.
    bool InitConnections(const QString &ftpLogFolder = QString());
    // Opens the shop's tables and reads the ids; "Sync.OpenTables" on failure.
    bool OpenRemoteTables();

    // Items in the archive, and reserved items when PrenotatiSito is on, are published.
    bool Publishable(int state) const;
    // "hh:mm:ss" of now.
    static QString TimeText();
    // The text a failure shows.
    static QString ErrorText(const std::exception &e);
    // An integer from text as the run-time reads it; throws its conversion error.
    static qint64 ToInteger(const QString &text);
    // The item ID of a product code; throws the conversion error when it has none.
    static qint64 ItemIdOf(const QString &model);
};
