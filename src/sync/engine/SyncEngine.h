#pragma once
// The synchronisation run of the window "Sincronizzazione remota", without
// widgets: the window (and varnok-cli) set the operation, the item kinds and
// the seams, then call Run(). Everything runs in the caller's thread; the log,
// the bars and the message pump are reached through SyncContext.
#include "sync/engine/DiscountPublisher.h"
#include "sync/engine/ImagePublisher.h"
#include "sync/engine/ItemPublisher.h"
#include "sync/engine/ShopCleanup.h"
#include "sync/engine/SyncContext.h"

#include <array>
#include <functional>

class SyncEngine
{
public:
    // Counters of the comparison, as the log shows them.
    struct Counts
    {
        int upToDate = 0; // "OK"
        int changed = 0;  // "Modifica"
        int added = 0;    // "Nuovi"
        int deleted = 0;  // "Cancella"
        int total = 0;    // "Totale"
        int failed = 0;   // items the run could not publish or withdraw
    };

    SyncEngine(TArc &arc, Preferences &prefs);

    SyncContext Context;
    ItemPublisher Items;
    ImagePublisher Images;
    ShopCleanup Cleanup;
    DiscountPublisher Discounts;

    // The window's choices.
    int Operation = 0; // 1..12; 0: nothing chosen yet
    std::array<bool, 8> Kinds{true, true, true, true, true, true, true, true};
    QString SingleText; // eSingle
    QString KindFilter;
    SyncFlags &Flags() { return Context.Flags; }

    // Switched off during a run, on afterwards (the window's commands and cursor).
    std::function<void(bool enabled)> EnableCommands;

    // Sets the flags from Operation (the first entry when none is chosen).
    void ApplyOperation();
    // Builds KindFilter; false when the run may not start.
    bool BuildKindFilter();
    static QString KindFilterFor(const std::array<bool, 8> &kinds);

    // The run of the chosen operation. False when it was stopped by an error
    // (its message box shown), true otherwise, also when it did nothing.
    bool Run();
    // Operations 4 and 5 on the item typed in SingleText.
    bool SyncSingleItem();
    void RequestAbort() { Context.AbortRequested = true; }

    const Counts &LastCounts() const { return m_counts; }

    // Marks as changed the items of changed lookup values and images, then clears those marks.
    static QString ChangePropagationScript();

private:
    void runSteps();
    void compare();
    void dispatch();
    void finish(bool touchFilter);
    void setCommands(bool enabled);
    void checkAbort() const;

    Counts m_counts;
};
