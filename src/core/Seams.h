#pragma once
// The small interfaces through which the program's logic reaches the user and
// the world. Nothing here needs widgets: engines include this header and the
// windows install the real implementations at start-up.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Lines of a log (progress window, synchronisation log).
class LogSink
{
public:
    virtual ~LogSink() = default;
    // TEXT may hold line breaks; each part becomes a line.
    virtual void log(const QString &text) = 0;
};

// A progress bar advanced one unit at a time.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void step() = 0;
};

// The progress and diagnostics window as long operations see it
// (DiagBegin/DiagLog/DiagStep/DiagEnd/DiagFree forward to the installed one).
class DiagSink : public LogSink, public ProgressSink
{
public:
    // Creates the log if needed, shows it busy; a separator line goes between runs.
    virtual void begin() = 0;
    // Ends the busy state and lets the user read the log (waits for the user in the window).
    virtual void end() = 0;
    // Drops the log; later log() and step() calls do nothing until begin().
    virtual void free() = 0;
    virtual bool exists() const = 0;
    // Runs WORK, which may take long (one upgrade statement), so that the log
    // stays painted and shows that it works. WORK must not touch the log or
    // any window; its exception comes back here. Headless it simply runs.
    virtual void run(const std::function<void()> &work) { work(); }
};

// "Let pending window messages run".
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void pump() = 0;
};

// Today and now, fixed in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &at) : m_at(at) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }

private:
    QDateTime m_at;
};

// Message boxes, questions, input boxes and file dialogs.
class UserDialogs
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum Button {
        NoButton = 0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
    };
    using Buttons = int;

    virtual ~UserDialogs() = default;
    // Shows TEXT under CAPTION and returns the button pressed
    // (Cancel, or No when there is no Cancel, when the box is closed otherwise).
    virtual Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons = Ok) = 0;
    // As message, with DEFAULTBUTTON the answer that Enter gives: for
    // questions whose safe answer is not the first button.
    virtual Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons, Button defaultButton)
    {
        (void)defaultButton;
        return message(caption, text, icon, buttons);
    }
    // A Yes/No question; true for Yes.
    bool question(const QString &caption, const QString &text)
    {
        return message(caption, text, Icon::Question, Yes | No) == Yes;
    }
    // An input box holding VALUE; nothing when cancelled.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) = 0;
    // FILTER in the Qt form ("Firebird Database (*.fdb);;Tutti i file (*)").
    // Returns the chosen path, empty when cancelled.
    virtual QString openFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &fileName, const QString &filter,
                             const QString &defaultSuffix = {}) = 0;
};

// The installed implementations. Until the program installs its own, the
// clock is the system's, the pump does nothing, dialogs answer for
// themselves (see HeadlessDialogs) and the diagnostics log is headless.
// The accessors never take ownership; passing nullptr restores the default.
Clock &appClock();
void setAppClock(Clock *clock);
EventPump &eventPump();
void setEventPump(EventPump *pump);
UserDialogs &userDialogs();
void setUserDialogs(UserDialogs *dialogs);
DiagSink &diagSink();
void setDiagSink(DiagSink *sink);

// Runs the Qt event loop's pending events (needs only QtCore).
class CoreEventPump : public EventPump
{
public:
    void pump() override;
};

// Dialogs for runs without a user: messages go to standard error, questions
// get their safe answer (No / Cancel), inputs and file choices are cancelled.
class HeadlessDialogs : public UserDialogs
{
public:
    Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons = Ok) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &fileName, const QString &filter,
                     const QString &defaultSuffix = {}) override;
};
