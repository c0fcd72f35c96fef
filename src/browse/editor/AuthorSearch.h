#pragma once
// The incremental author search of one editor tab, without widgets: the
// pending action, the 350 ms one-shot timer, the search table's filter, and
// the choice of the author "Seleziona" adds.
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

class TArc;
class ItemCommands;

class AuthorSearch : public QObject
{
    Q_OBJECT
public:
    enum Action { None = 0, EndSearch = 1, Search = 2 };
    static constexpr int DelayMs = 350;

    // ROLE: the author role given to authors added from this tab.
    AuthorSearch(TArc &arc, ItemCommands &commands, int role, const QString &timerName, QObject *parent = nullptr);

    int Role() const { return m_role; }
    int PendingAction() const { return m_pending; }
    QTimer &Timer() { return m_timer; }

    // What the tab's controls tell and ask.
    std::function<QString()> SearchText;
    std::function<bool()> ListShown;

    // Entering the search box: returns true when the box must be cleared
    // (the match list was hidden); the list is to be shown afterwards.
    bool BoxEntered();
    void TextChanged();
    // The search box or the match list lost the focus.
    void FocusLeft();
    void ListEntered();
    // The timer's work (also called by the timer itself).
    void Fire();

    // The author "Seleziona" takes: the selected one, else the only match.
    std::optional<int> Choose(const QVariant &selectedKey) const;
    // Adds the chosen author with this tab's role; false when nothing was added.
    bool Select(const QVariant &selectedKey, bool *chosen = nullptr);
    // "Inserisci nuovo" after the user said yes.
    bool InsertNew(const QString &name);

signals:
    // The search ended: hide the match list.
    void searchEnded();

private:
    void refilter(const QString &filter);

    TArc &m_arc;
    ItemCommands &m_commands;
    int m_role;
    int m_pending = None;
    QTimer m_timer;
};
