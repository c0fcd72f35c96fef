#pragma once
// A prepared statement with named parameters (:Name) and a forward cursor.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

class Transaction;

enum class ColumnType { Integer, BigInt, Double, Text, Date, Time, Timestamp, TextBlob, Blob, Boolean, Other };

struct Column
{
    QString name;     // the alias: what the select list calls it
    QString field;    // the underlying column, empty for expressions
    QString relation; // the underlying table or view
    ColumnType type = ColumnType::Other;
    int sqlType = 0;
    int subType = 0;
    int scale = 0;
    int length = 0; // characters for text, bytes otherwise
    unsigned byteLength = 0;
    bool octets = false; // raw bytes (row keys), read as QByteArray
    bool nullable = true;
};

class Statement
{
public:
    // Prepares SQL in the transaction's connection; the transaction is started when needed.
    Statement(Transaction &tr, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return m_sql; }
    bool returnsRows() const;

    // Named parameters in order of first appearance, as written.
    const QStringList &parameterNames() const { return m_paramNames; }
    bool hasParameter(const QString &name) const;
    // Sets every occurrence of :NAME (case-insensitive). Throws when unknown.
    void setParam(const QString &name, const QVariant &value);
    // Sets the INDEX-th placeholder (0-based, in text order).
    void setParamAt(int index, const QVariant &value);
    int placeholderCount() const { return int(m_params.size()); }

    // Runs a statement that has no cursor; the output row of an executable
    // procedure or a RETURNING clause is then available through value().
    void execute();
    // Opens the cursor of a select.
    void open();
    // Next row; false at the end (the cursor is then closed).
    bool fetch();
    void close();
    bool isOpen() const { return m_cursor != nullptr; }
    // Rows changed by the last execute().
    qint64 affectedRows() const { return m_affected; }

    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int i) const { return m_columns[size_t(i)]; }
    const std::vector<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when absent
    bool isNull(int col) const;
    QVariant value(int col) const; // null QVariant of the column's type when null
    // A BLOB column's id in the current row (0 when null), to read it later
    // with readBlob(): browse rows keep the id, not the contents.
    quint64 blobId(int col) const;
    QVariant readBlob(int col, quint64 id) const;
    // Raw current-row buffer, for callers that copy rows wholesale.
    const std::vector<unsigned char> &rowBuffer() const { return m_out; }
    unsigned columnOffset(int col) const { return m_offsets[size_t(col)]; }
    unsigned columnNullOffset(int col) const { return m_nullOffsets[size_t(col)]; }

private:
    struct Param
    {
        QVariant value;
        bool set = false;
    };
    void buildInput(std::vector<unsigned char> &buf, Firebird::IMessageMetadata *&meta);
    void ensureOutputBuffer();

    Transaction &m_tr;
    QString m_sql;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    QStringList m_paramNames;
    std::vector<int> m_placeholderName; // placeholder index -> name index (-1 for '?')
    std::vector<Param> m_params;
    std::vector<Column> m_columns;
    std::vector<unsigned> m_offsets, m_nullOffsets;
    std::vector<unsigned char> m_out;
    bool m_haveRow = false;
    unsigned m_type = 0;
    qint64 m_affected = 0;
};

// Turns :Name placeholders into '?' (outside strings and comments); NAMES gets
// each placeholder's name, empty for a plain '?'.
QString translateParameters(const QString &sql, QStringList &names);

} // namespace fb
