/*
 * Runs commands over every item the browse list Varnok currently shows, changing each through the
 * item table TLibri. Most commands go through walk, which applies each change inside one
 * transaction unit committed at the end, so a failure keeps no change. CancellaLibri deletes item
 * by item instead, so deletions made before a failure stay. The commands first demand a column
 * filter, a status entry read through StatusIndex, or a confirmation; the optional SetBusy and
 * SelectStatus callbacks show progress and pick the list's status afterward.
 */
#include "browse/logic/BulkCommands.h"

#include "browse/logic/CommandFailure.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Config.h"
#include "core/ScopedValue.h"
#include "core/Seams.h"

namespace {

const QString kCaption = QStringLiteral("Attenzione:");

// Status filter entries the commands look for.
constexpr int kDaVendere = 1;
constexpr int kPrenotato = 2;
constexpr int kVenduto = 3;
constexpr int kNascosto = 6;

} // namespace

BulkCommands::BulkCommands(TArc &arc) : m_arc(arc) {}

bool BulkCommands::columnFilterSet() const
{
    // A blank or whitespace-only filter counts as none, so PulisciNovita and CancellaLibri refuse
    // to run.
    return !m_arc.Varnok.Filter().trimmed().isEmpty();
}

bool BulkCommands::ask(const QString &text)
{
    return userDialogs().message(kCaption, text, UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No) ==
           UserDialogs::Yes;
}

void BulkCommands::warn(const QString &text)
{
    userDialogs().message(kCaption, text, UserDialogs::Icon::Warning, UserDialogs::Ok);
}

void BulkCommands::busy(bool on)
{
    if (SetBusy)
        SetBusy(on);
}

bool BulkCommands::walk(const std::function<bool(DataSet &item)> &change, bool suppressMark)
{
    // Returns true with nothing done when either table is closed. Otherwise each listed ID's item
    // is edited: CHANGE returning true posts it and counts it in m_done, false cancels it, and IDs
    // not found are skipped.
    m_done = 0;
    DataSet &list = m_arc.Varnok;
    SqlTable &item = m_arc.TLibri;
    if (!list.Active() || !item.Active())
        return true;
    // An edit the user left open is saved on its own first, so that a failed
    // command takes back only its own changes.
    if (item.Editing())
        item.Post();
    m_arc.TransFB.ensureStarted();
    // commitRetaining makes that post and any earlier work permanent, so rolling back a failed
    // command reaches no further back than this command.
    m_arc.TransFB.commitRetaining();

    busy(true);
    bool ok = true;
    QString error;
    {
        // SUPPRESSMARK chooses which archive flag is raised for the run; both marks are put back
        // when the block ends, failure included.
        ScopedMark bulk(suppressMark ? m_arc.SuppressModifiedMark : m_arc.BulkUpdate, true);
        ScopedMark noCommits(m_arc.SuspendCommits, true);
        ControlsDisabled frozenList(list);
        ControlsDisabled frozenItem(item);
        // Leaving the block without unit.commit() rolls the unit back, which the catch below
        // relies on.
        fb::RetainingScope unit(m_arc.TransFB);
        try {
            list.First();
            while (!list.Eof()) {
                const int id = list.FieldByName(QStringLiteral("ID")).AsInteger();
                if (item.Locate(QStringLiteral("ID"), id)) {
                    item.Edit();
                    if (change(item)) {
                        item.Post();
                        ++m_done;
                    } else {
                        item.Cancel();
                    }
                }
                list.Next();
            }
            unit.commit();
        } catch (const std::exception &e) {
            ok = false;
            // A quiet abort follows a message the editing rules showed already.
            error = dynamic_cast<const EAbort *>(&e) ? QString() : CommandFailure::Text(e);
            try {
                if (item.Editing())
                    item.Cancel();
            } catch (...) {
                // The rollback below takes the row back in any case.
            }
            // The rollback took back every posted row, so none counts as done.
            m_done = 0;
        }
    }
    if (!ok) {
        // The rolled-back rows must not stay in the data sets' caches.
        try {
            item.Refresh();
        } catch (...) {
            // The list refresh below shows the catalogue as it is.
        }
    }
    busy(false);
    if (!ok) {
        const QString stopped = QStringLiteral("Comando interrotto, nessun libro è stato modificato");
        // An empty error gives the sentence with a full stop; otherwise the error text follows a
        // colon.
        userDialogs().message(kCaption,
                              error.isEmpty() ? stopped + QLatin1Char('.') : stopped + QStringLiteral(": ") + error,
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    }
    return ok;
}

void BulkCommands::PulisciNovita()
{
    if (!columnFilterSet()) {
        warn(QStringLiteral("Non pulire troppo. Usa il filtro!"));
        return;
    }
    if (!ask(QStringLiteral("Sei sicuro?")))
        return;
    // Clears NOVITA on every listed item, and the list is refreshed whether or not the run
    // succeeded.
    walk(
        [](DataSet &item) {
            item.FieldByName(QStringLiteral("NOVITA")).Clear();
            return true;
        },
        false);
    m_arc.Varnok.Refresh();
}

void BulkCommands::CancellaLibri()
{
    DataSet &list = m_arc.Varnok;
    SqlTable &item = m_arc.TLibri;
    if (!columnFilterSet()) {
        warn(QStringLiteral("Non cancellare troppo. Usa il filtro!"));
        return;
    }
    if (!ask(QStringLiteral("Sei sicuro? (Fai un backup prima di cancellare!)")))
        return;
    // More than 10 listed items brings a second question; exactly 10 asks only once.
    if (list.RecordCount() > 10 && !ask(QStringLiteral("Stai cancellando molti libri, sei davvero sicuro?")))
        return;
    m_done = 0;
    if (item.Editing())
        item.Post();
    busy(true);
    QString error;
    bool stopped = false;
    {
        ScopedMark bulk(m_arc.BulkUpdate, true);
        try {
            // Each deletion commits and refreshes the list (the editing rules):
            // go on with the row the list stands on, from the top when past the end.
            list.First();
            while (!list.IsEmpty()) {
                // Each deletion reloads the list, so the loop takes whatever row the list stands
                // on next. It ends only when the list is empty or an error stops it.
                if (list.Eof())
                    list.First();
                const int id = list.FieldByName(QStringLiteral("ID")).AsInteger();
                if (!item.Locate(QStringLiteral("ID"), id)) {
                    // Gone already (another program): the list is out of date.
                    list.Refresh();
                    // If the refreshed list still stands on the same ID, locating it would keep
                    // failing, so the command stops with an error instead of looping.
                    if (!list.IsEmpty() && list.FieldByName(QStringLiteral("ID")).AsInteger() == id)
                        throw DataError(QStringLiteral("Libro %1 non trovato.").arg(id));
                    continue;
                }
                item.Delete();
                ++m_done;
            }
        } catch (const std::exception &e) {
            // A quiet abort follows a message the editing rules showed already (an item held elsewhere).
            stopped = true;
            if (!dynamic_cast<const EAbort *>(&e))
                error = CommandFailure::Text(e);
        }
    }
    busy(false);
    // With no transaction unit here, items deleted before the failure stay deleted, and the
    // message gives their count.
    if (stopped)
        userDialogs().message(
            kCaption,
            (error.isEmpty() ? QStringLiteral("Comando interrotto.") : QStringLiteral("Comando interrotto: ") + error) +
                QStringLiteral("\nLibri cancellati: ") + QString::number(m_done),
            UserDialogs::Icon::Error, UserDialogs::Ok);
    list.Refresh();
}

void BulkCommands::MettiInVenditaNascosti()
{
    if (!prefs().Commercio)
        return;
    // Needs the StatusIndex callback and the list showing entry 6, Nascosto. STATO 0 is what entry
    // 1 selects (1 − 1), so on success the list switches to kDaVendere and shows the changed
    // items.
    if (!StatusIndex || StatusIndex() != kNascosto) {
        warn(QStringLiteral("Per usare questa funzione prima devi mostrare i libri nascosti.\nUsa il filtro!"));
        return;
    }
    if (!ask(QStringLiteral("Sei sicuro?")))
        return;
    const bool done = walk(
        [](DataSet &item) {
            item.FieldByName(QStringLiteral("STATO")).SetAsInteger(0);
            return true;
        },
        false);
    // After a failed run the list keeps showing the items still to change.
    if (done && SelectStatus)
        SelectStatus(kDaVendere);
}

void BulkCommands::PrenotatiVenduti()
{
    if (!prefs().Commercio)
        return;
    if (!StatusIndex || StatusIndex() != kPrenotato) {
        warn(QStringLiteral("Per usare questa funzione prima devi mostrare solo i libri prenotati.\nUsa il filtro!"));
        return;
    }
    if (!ask(QStringLiteral("Sei sicuro?")))
        return;
    const QDate today = appClock().today();
    const bool done = walk(
        [today](DataSet &item) {
            // STATO 2 is what entry 3 selects, so on success the list switches to kVenduto. today
            // is read once, so every item gets the same VENDIDATA.
            item.FieldByName(QStringLiteral("STATO")).SetAsInteger(2);
            item.FieldByName(QStringLiteral("VENDIDATA")).SetAsDate(today);
            return true;
        },
        false);
    if (done && SelectStatus)
        SelectStatus(kVenduto);
}

void BulkCommands::CorreggiCopertine(const QString &prefix)
{
    // Strips PREFIX, case-sensitively and without asking, from each cover path that starts with
    // it: prefix "img/" turns "img/a.jpg" into "a.jpg". Other paths are cancelled and not counted,
    // and an empty prefix does nothing.
    if (prefix.isEmpty())
        return;
    walk(
        [&prefix](DataSet &item) {
            Field &cover = item.FieldByName(QStringLiteral("COPERTINA"));
            const QString path = cover.AsString();
            if (path.isEmpty() || !path.startsWith(prefix, Qt::CaseSensitive))
                return false;
            cover.SetAsString(path.mid(prefix.size()));
            return true;
        },
        true);
    m_arc.Varnok.Refresh();
}
