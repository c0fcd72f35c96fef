#pragma once
// A script of several statements (with COMMIT) run in the catalogue's transaction.
#include <QString>
#include <QStringList>
#include <functional>

namespace fb {
class Transaction;
}

class Script
{
public:
    explicit Script(fb::Transaction *transaction = nullptr, const QString &sql = QString());

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    fb::Transaction *Transaction() const { return m_tr; }
    void SetTransaction(fb::Transaction *transaction) { m_tr = transaction; }
    QString SQL() const { return m_lines.join(QLatin1Char('\n')); }
    void SetSQL(const QString &sql) { m_lines = sql.split(QLatin1Char('\n')); }
    // The text by lines (0-based), for callers that replace one line.
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &lines) { m_lines = lines; }
    void SetLine(int index, const QString &text);
    // Runs every statement; stops at the first error and throws it.
    void Execute();
    // Sees each statement before it runs.
    std::function<void(const QString &)> BeforeExecute;

private:
    QString m_name;
    fb::Transaction *m_tr = nullptr;
    QStringList m_lines;
};
