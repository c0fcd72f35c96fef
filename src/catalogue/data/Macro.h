/*
 * Holds a named text value and calls the change callback only when the value actually differs;
 * operator= and SetAsString both go through SetValue, so every assignment follows that rule.
 */
#pragma once
// A text spliced into a query where &NAME stands.
#include <QString>
#include <functional>

class Macro
{
public:
    explicit Macro(const QString &name) : m_name(name) {}

    QString Name() const { return m_name; }
    QString Value() const { return m_value; }
    void SetValue(const QString &value)
    {
        // Assigning the same text again returns here, so the callback does not fire.
        if (value == m_value)
            return;
        m_value = value;
        if (m_changed)
            m_changed();
    }
    QString AsString() const { return m_value; }
    void SetAsString(const QString &value) { SetValue(value); }
    Macro &operator=(const QString &value)
    {
        SetValue(value);
        return *this;
    }

private:
    friend class SqlQuery;
    QString m_name;
    QString m_value;
    std::function<void()> m_changed;
};
