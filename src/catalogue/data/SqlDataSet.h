#pragma once
// A data set over a SELECT on the catalogue: rows fetched on demand from one
// cursor, the record count from a separate count statement, a server-side
// filter added to the WHERE clause, and the rows of the cursor fetched in
// full before a hard commit or rollback closes it.
#include "catalogue/data/DataSet.h"

#include <QHash>
#include <memory>

namespace fb {
class Transaction;
class Statement;
} // namespace fb

class SqlDataSet : public DataSet
{
public:
    explicit SqlDataSet(fb::Transaction *transaction = nullptr);
    ~SqlDataSet() override;

    fb::Transaction *Transaction() const { return m_tr; }
    void SetTransaction(fb::Transaction *transaction);
    // A condition added to the statement's WHERE clause ("Libro = 5"); the
    // data set re-opens when it changes while open.
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool FetchAllOnOpen() const { return m_fetchAllOnOpen; }
    void SetFetchAllOnOpen(bool v) { m_fetchAllOnOpen = v; }
    // True: an update or delete that changes no row or several rows is an error.
    bool StrictUpdate() const { return m_strictUpdate; }
    void SetStrictUpdate(bool v) { m_strictUpdate = v; }
    // The statement as sent to the engine.
    virtual QString FinalSQL() const = 0;
    // Prepares the statement now (it is also prepared on first opening and kept).
    void Prepare();
    bool Prepared() const;

protected:
    void openCursor() override;
    void closeCursor() override;
    bool fetchRow(QByteArray &row) override;
    int countRows() override;
    QVariant readBlob(int column, quint64 id) const override;
    bool fetchAllOnOpen() const override { return m_fetchAllOnOpen; }

    // Sets the statement's own parameters (queries).
    virtual void bindParams(fb::Statement &st) const { (void)st; }
    // Whether NOT NULL columns make their fields required.
    virtual bool requiredFromMetadata() const { return false; }
    // Lets a table drop a fetched row it already holds (a row it inserted).
    virtual bool skipFetchedRow(const std::vector<QVariant> &values) const
    {
        (void)values;
        return false;
    }

    fb::Transaction &transaction() const;
    // A prepared statement for SQL, kept for the next write.
    fb::Statement &writeStatement(const QString &sql);
    // Packs the current row of ST (same columns as the select) for the cache.
    QByteArray packRow(const fb::Statement &st) const;
    std::vector<QVariant> statementValues(const fb::Statement &st) const;
    // Values of a cached row with BLOBs read.
    std::vector<QVariant> rowValues(const QByteArray &row) const;
    void checkAffected(const QString &operation, qint64 rows) const;

private:
    void ensureStatement();
    void onTransactionEnd();

    fb::Transaction *m_tr = nullptr;
    QString m_filter;
    bool m_fetchAllOnOpen = false;
    bool m_strictUpdate = true;
    std::unique_ptr<fb::Statement> m_stmt;
    QString m_stmtSql;
    quint64 m_stmtAttachment = 0;
    unsigned m_openGeneration = 0;
    int m_listener = 0;
    QHash<QString, std::shared_ptr<fb::Statement>> m_writes;
};
