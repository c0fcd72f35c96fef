/*
 * Keeps the process-wide clock, event pump, dialogs and diagnostics sink as raw pointers. Each
 * accessor returns the built-in default while its pointer is null, so passing nullptr to a setter
 * restores that default. The setters take no ownership, so an installed object must outlive every
 * use of it.
 */
#include "core/Seams.h"

#include "core/HeadlessDiag.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;

class NullEventPump : public EventPump
{
public:
    void pump() override {}
};
NullEventPump g_nullPump;
EventPump *g_pump = nullptr;

HeadlessDialogs g_headlessDialogs;
UserDialogs *g_dialogs = nullptr;

DiagSink *g_diag = nullptr;

DiagSink &headlessDiag()
{
    // As a function-local static, the headless log is built only on its first use.
    static HeadlessDiag diag;
    return diag;
}
} // namespace

Clock &appClock() { return g_clock ? *g_clock : g_systemClock; }
void setAppClock(Clock *clock) { g_clock = clock; }
EventPump &eventPump() { return g_pump ? *g_pump : g_nullPump; }
void setEventPump(EventPump *pump) { g_pump = pump; }
UserDialogs &userDialogs() { return g_dialogs ? *g_dialogs : g_headlessDialogs; }
void setUserDialogs(UserDialogs *dialogs) { g_dialogs = dialogs; }
DiagSink &diagSink() { return g_diag ? *g_diag : headlessDiag(); }
void setDiagSink(DiagSink *sink) { g_diag = sink; }

void CoreEventPump::pump() { QCoreApplication::processEvents(); }

// Buttons are tried in the order Cancel, No, Abort, Ignore, Ok, Retry, Yes: Yes|No gives No, and
// Ok|Cancel gives Cancel.
UserDialogs::Button HeadlessDialogs::message(const QString &caption, const QString &text, Icon, Buttons buttons)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(caption), qPrintable(text));
    // The answer that changes nothing.
    for (Button b : {Cancel, No, Abort, Ignore, Ok, Retry, Yes})
        if (buttons & b)
            return b;
    // Reached only when BUTTONS holds none of the seven flags, as with NoButton (0).
    return Ok;
}

std::optional<QString> HeadlessDialogs::input(const QString &, const QString &, const QString &) { return std::nullopt; }

QString HeadlessDialogs::openFile(const QString &, const QString &, const QString &) { return {}; }

QString HeadlessDialogs::saveFile(const QString &, const QString &, const QString &, const QString &) { return {}; }
