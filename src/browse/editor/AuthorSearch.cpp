/*
 * Runs one tab's incremental author search through a single-shot timer. Typing and focus loss only
 * record a pending action and restart the timer, and Fire carries it out once the delay has
 * passed. A Search action filters TAutoriAux with the filter ItemCommands::AuthorFilter builds
 * from the text. EndSearch clears that filter, emits searchEnded and refreshes TAutoriLibri.
 * Select adds the author Choose picks, with the constructor's role, and acts only while ListShown
 * reports the match list visible.
 */
#include "browse/editor/AuthorSearch.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/DataModule.h"

AuthorSearch::AuthorSearch(TArc &arc, ItemCommands &commands, int role, const QString &timerName, QObject *parent)
    : QObject(parent), m_arc(arc), m_commands(commands), m_role(role)
{
    m_timer.setObjectName(timerName);
    m_timer.setInterval(DelayMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AuthorSearch::Fire);
}

bool AuthorSearch::BoxEntered()
{
    m_timer.stop();
    // Without a ListShown callback the list counts as hidden, so the box is to be cleared.
    return !(ListShown && ListShown());
}

void AuthorSearch::TextChanged()
{
    m_timer.stop();
    m_pending = Search;
    // Each keystroke restarts the full delay, so a search runs only once typing pauses for
    // DelayMs.
    m_timer.start();
}

void AuthorSearch::FocusLeft()
{
    m_pending = EndSearch;
    // The timer is not stopped: any pending search is replaced by the end, which ListEntered can
    // still cancel when the focus moves into the match list.
    m_timer.start();
}

void AuthorSearch::ListEntered()
{
    m_timer.stop();
}

void AuthorSearch::refilter(const QString &filter)
{
    // A changed filter re-opens the table by itself; an unchanged one is re-read.
    SqlTable &t = m_arc.TAutoriAux;
    if (t.Filter() != filter)
        t.SetFilter(filter);
    else
        t.Refresh();
}

void AuthorSearch::Fire()
{
    m_timer.stop();
    try {
        if (m_pending == EndSearch) {
            refilter(QString());
            emit searchEnded();
            // The names of the item's authors outside the search show again.
            m_arc.TAutoriLibri.Refresh();
        } else if (m_pending == Search) {
            refilter(ItemCommands::AuthorFilter(SearchText ? SearchText() : QString()));
        }
    } catch (...) {
        // A search that cannot run leaves the list as it was; the user types on.
    }
    // Reset even after a failure, so a later timeout with no new action does nothing.
    m_pending = None;
}

std::optional<int> AuthorSearch::Choose(const QVariant &selectedKey) const
{
    if (selectedKey.isValid() && !selectedKey.isNull())
        return selectedKey.toInt();
    SqlTable &found = m_arc.TAutoriAux;
    // With no selected key, a search that left exactly one author picks it.
    if (found.Active() && found.RecordCount() == 1) {
        found.First();
        return found.FieldByName(QStringLiteral("ID")).AsInteger();
    }
    return std::nullopt;
}

bool AuthorSearch::Select(const QVariant &selectedKey, bool *chosen)
{
    if (chosen)
        *chosen = false;
    if (!(ListShown && ListShown()))
        return false;
    const std::optional<int> author = Choose(selectedKey);
    if (!author)
        return false;
    if (chosen)
        *chosen = true;
    return m_commands.AddAuthor(*author, m_role);
}

bool AuthorSearch::InsertNew(const QString &name)
{
    return m_commands.InsertNewAuthor(name, m_role);
}
