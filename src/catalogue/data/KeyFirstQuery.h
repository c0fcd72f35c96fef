#pragma once
// A read-only query that opens by running its joins, WHERE and ORDER BY with
// only the row key selected, holds the ordered keys, and reads the full rows
// of the statement as written for the keys actually looked at, a page at a
// time (WHERE key IN (...)). Rows and order are those of the statement, with
// the key as the last sort column so that equal sort values keep one order.
// The record count is the number of keys; Locate on the key field is a
// look-up in the key list; only a bounded number of pages stays in memory.
// A local column (SetLocalColumn) is filtered and ordered on from the values
// the program holds, where the conditions allow it.
#include "catalogue/data/LocalColumn.h"
#include "catalogue/data/SqlQuery.h"

#include <QHash>
#include <deque>
#include <functional>
#include <memory>

class KeyFirstQuery : public SqlQuery
{
public:
    explicit KeyFirstQuery(fb::Transaction *transaction = nullptr, const QString &sql = QString());
    ~KeyFirstQuery() override;

    // The key column as the statement writes it ("LIBRI.ID") and its field ("ID"); an integer column.
    void SetKeyColumn(const QString &expression, const QString &fieldName);
    // A join that the key statement leaves out unless its WHERE or ORDER BY names one of WORDS.
    void AddOptionalJoin(const QString &joinText, const QStringList &words);
    // COLUMN's values come from the program where the WHERE and ORDER BY name
    // it in ways it can answer: tests joined by AND ("IS [NOT] NULL", a
    // comparison with a text, "[NOT] LIKE", on the column or its UPPER), and
    // the column first in the ORDER BY. Otherwise the engine computes it.
    // COLUMN stays owned by the caller; null removes it.
    void SetLocalColumn(LocalColumn *column) { m_local = column; }
    int PageSize() const { return m_pageSize; }
    // Rows per page read (at most the engine's limit of an IN list).
    void SetPageSize(int rows);
    // Pages kept in memory before the oldest is dropped.
    void SetMaxPages(int pages) { m_maxPages = std::max(1, pages); }

    // The key statement for the current text, filter and order.
    QString KeySQL() const;
    // Rows currently held in full.
    int LoadedRowCount() const;
    // Opening runs the key statement on a worker thread. When it takes longer
    // than the long-run delay, the calling thread's events go on meanwhile,
    // between OnLongRun(true) and OnLongRun(false): an Open, a new filter or
    // a change of the statement then starts the opening over with the latest
    // text (the stale run is cancelled), a Close stops it. Refresh keeps
    // running the statement in the calling thread.
    void SetBackgroundKeys(bool on) { m_background = on; }
    bool BackgroundKeys() const { return m_background; }
    void SetLongRunDelay(int ms) { m_longRunDelay = std::max(0, ms); }
    std::function<void(bool running)> OnLongRun;

    // Re-reads where KEY belongs after its row was saved or deleted (in the
    // list, at its place, or gone) without re-running the key statement, and
    // drops the rows held; the cursor stays on its row. Works as Refresh when
    // the query is not open.
    void RefreshKey(qint64 key);

protected:
    void openCursor() override;
    void closeCursor() override;
    bool fetchRow(QByteArray &row) override;
    int countRows() override;
    void refreshRows() override;
    QStringList keyFieldNames() const override;
    void loadRow(int r) override;
    int findRowFast(const std::vector<Field *> &fields, const QVariantList &values, unsigned options) override;
    void rowsReordered(const std::vector<int> &order) override;
    void interruptOpening(bool reopen) override;

private:
    struct Parts;
    struct LocalPlan;
    struct KeyRun;
    Parts statementParts() const;
    // The plan that answers the local column's tests and order; off when it cannot.
    LocalPlan localPlan(const QString &bare, const QStringList &order) const;
    // Removes the optional joins that USES does not name from SQL.
    QString withoutUnusedJoins(QString sql, const QString &uses) const;
    // KEYS narrowed and ordered by the local column's values.
    void applyLocalPlan(const LocalPlan &plan, std::vector<qint64> &keys) const;
    // False when the opening must start over with the latest statement.
    bool readKeys();
    bool readKeysInBackground(const QString &sql, std::vector<qint64> &keys);
    // Cancels the background run if it is still going, and waits for its thread.
    void stopRun();
    void reindex();
    void dropHeldRows();
    bool isMember(const Parts &p, qint64 key);
    // Where KEY goes among the current keys, by the engine's own ordering.
    int placeOf(const Parts &p, qint64 key);
    // KEY and the keys at FIRST..LAST (stepping STEP) ordered by the engine; how many come before KEY.
    int rankAmong(const Parts &p, qint64 key, int first, int last, int step);

    QString m_keyExpr = QStringLiteral("ID");
    QString m_keyField = QStringLiteral("ID");
    struct OptionalJoin
    {
        QString text;
        QStringList words;
    };
    std::vector<OptionalJoin> m_optionalJoins;
    LocalColumn *m_local = nullptr;
    int m_pageSize = 200;
    int m_maxPages = 40;

    std::vector<qint64> m_keys;
    QHash<qint64, int> m_keyRow; // first row of each key
    std::deque<int> m_heldPages;
    int m_keyColumn = -1;
    std::unique_ptr<fb::Statement> m_pageStmt;
    QString m_pageSql;
    qint64 m_pendingKey = 0;
    bool m_pending = false;

    bool m_background = false;
    int m_longRunDelay = 300;
    std::shared_ptr<KeyRun> m_run;
    enum class Interrupt { None, Restart, Stop };
    Interrupt m_interrupt = Interrupt::None;
};
