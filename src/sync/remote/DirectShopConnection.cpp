/*
 * Talks to the shop's MySQL server through the C client library. open connects using the session's
 * timeouts, utf8mb4 and multi-statement support. runBatch joins the statements into one text,
 * optionally wrapped in START TRANSACTION and COMMIT. send runs that text in a single call and
 * turns each result into a ShopResult through readResult and kindOf. On failure send issues
 * ROLLBACK unless the connection was lost, then throws a ShopError whose index names the failing
 * statement.
 */
#include "sync/remote/DirectShopConnection.h"

#include "sync/remote/ShopError.h"
#include "sync/remote/ShopValue.h"

#include <errmsg.h>
#include <mysql.h>

#include <mutex>

namespace {

// Maps a column's protocol type to the kind that ShopValue::fromText parses. Every type not listed
// here, such as dates, times, ENUM and SET, is read as text.
ShopValue::Kind kindOf(const MYSQL_FIELD &field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return ShopValue::Kind::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ShopValue::Kind::Float;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
        return ShopValue::Kind::Binary;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
        // Character set 63 is "binary": bytes, not text.
        return field.charsetnr == 63 ? ShopValue::Kind::Binary : ShopValue::Kind::Text;
    default:
        return ShopValue::Kind::Text;
    }
}

// A null result set means the statement returned no rows, such as an UPDATE, or that it failed.
// Both cases only record the affected rows and the insert id here; the caller tells them apart
// with mysql_errno.
ShopResult readResult(MYSQL *mysql)
{
    ShopResult result;
    MYSQL_RES *res = mysql_store_result(mysql);
    if (!res) {
        result.affectedRows = qint64(mysql_affected_rows(mysql));
        result.insertId = mysql_insert_id(mysql);
        return result;
    }
    const unsigned count = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    QList<ShopValue::Kind> kinds;
    for (unsigned i = 0; i < count; ++i) {
        result.columns.append(QString::fromUtf8(fields[i].name, fields[i].name_length));
        kinds.append(kindOf(fields[i]));
    }
    // mysql_store_result has already buffered the whole set, so the row count is known before any
    // row is fetched.
    result.rows.reserve(qsizetype(mysql_num_rows(res)));
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        QVariantList values;
        values.reserve(count);
        // A null column pointer is SQL NULL and becomes an invalid QVariant. The explicit lengths
        // matter because a binary value may contain zero bytes.
        for (unsigned i = 0; i < count; ++i)
            values.append(row[i] ? ShopValue::fromText(kinds.at(i), QByteArray(row[i], qsizetype(lengths[i])))
                                 : QVariant());
        result.rows.append(values);
    }
    // For a result set, the affected-row count is the number of rows read.
    result.affectedRows = qint64(result.rows.size());
    mysql_free_result(res);
    return result;
}

// Trims the statement and strips every trailing semicolon, so runBatch can add exactly one.
// Example: "  UPDATE t SET a=1;; " becomes "UPDATE t SET a=1".
QByteArray trimmedStatement(const QString &sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s.trimmed().toUtf8();
}

} // namespace

DirectShopConnection::DirectShopConnection(const ShopConnectionSettings &settings)
    : m_settings(settings)
{
}

DirectShopConnection::~DirectShopConnection()
{
    close();
}

void DirectShopConnection::open()
{
    // Reopening first drops any handle that is still open.
    close();
    static std::once_flag once;
    // The client library is initialised once per process, even if several threads open
    // connections.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });

    m_mysql = mysql_init(nullptr);
    if (!m_mysql)
        throw ShopError(QStringLiteral("Memoria insufficiente per la connessione MySQL"));
    // The timeouts are whole seconds, and the read and write timeouts both use the command
    // timeout.
    const unsigned connectTimeout = unsigned(m_settings.connectTimeoutSec);
    const unsigned commandTimeout = unsigned(m_settings.commandTimeoutSec);
    mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &commandTimeout);
    mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &commandTimeout);
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Never read the user's option files: the preferences are the only source.
    const QByteArray host = m_settings.server.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray database = m_settings.database.toUtf8();
    // An empty database name is passed as null, so no default schema is selected. The
    // multi-statement flags let send run a whole batch in one call and read back every result.
    if (!mysql_real_connect(m_mysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            unsigned(m_settings.port), nullptr,
                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS)) {
        // The error is read before mysql_close, because closing frees the handle that holds the
        // message.
        const ShopError error = lastError(-1);
        mysql_close(m_mysql);
        m_mysql = nullptr;
        throw error;
    }
}

void DirectShopConnection::close()
{
    resetTransaction();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

QList<ShopResult> DirectShopConnection::runBatch(const QStringList &statements, bool transaction)
{
    // Example: statements "A" and "B" with a transaction give "START
    // TRANSACTION;\nA;\nB;\nCOMMIT". Without a transaction the final ";\n" is chopped, leaving
    // "A;\nB".
    QByteArray text;
    if (transaction)
        text = "START TRANSACTION;\n";
    for (const QString &s : statements) {
        text += trimmedStatement(s);
        text += ";\n";
    }
    if (transaction)
        text += "COMMIT";
    else
        text.chop(2);

    try {
        QList<ShopResult> results = send(text);
        // The results of START TRANSACTION and COMMIT are removed so that the list lines up with
        // STATEMENTS.
        if (transaction) {
            results.removeFirst();
            results.removeLast();
        }
        return results;
    } catch (const ShopError &e) {
        // In the sent text START TRANSACTION is statement 0, so subtracting one gives the failing
        // statement's index within STATEMENTS.
        if (transaction)
            throw ShopError(e.text(), e.code(), e.statementIndex() - 1);
        throw;
    }
}

QList<ShopResult> DirectShopConnection::runScript(const QString &script)
{
    return send(script.toUtf8());
}

QList<ShopResult> DirectShopConnection::send(const QByteArray &text)
{
    countRoundTrip();
    QList<ShopResult> results;
    int status = mysql_real_query(m_mysql, text.constData(), (unsigned long)text.size());
    // mysql_next_result returns 0 when another result follows, -1 when none is left and a positive
    // value on error. Only -1 ends the call successfully.
    if (status == 0) {
        for (;;) {
            ShopResult result = readResult(m_mysql);
            // readResult cannot tell a failed statement from one without rows, so the error number
            // decides.
            if (mysql_errno(m_mysql) != 0) {
                status = 1;
                break;
            }
            results.append(std::move(result));
            status = mysql_next_result(m_mysql);
            if (status != 0)
                break;
        }
        if (status < 0)
            return results;
    }
    // The index is the number of results read before the failure, which is the failing statement's
    // position in TEXT. A query rejected outright gives 0.
    const ShopError error = lastError(int(results.size()));
    const unsigned err = mysql_errno(m_mysql);
    // A lost connection has nothing to roll back; anything else may have left
    // a transaction of the batch open.
    if (err != CR_SERVER_GONE_ERROR && err != CR_SERVER_LOST) {
        countRoundTrip();
        // The ROLLBACK's results are drained so the connection accepts the next command. A failed
        // ROLLBACK is ignored, and the original error is the one thrown.
        if (mysql_query(m_mysql, "ROLLBACK") == 0) {
            while (mysql_next_result(m_mysql) == 0) {
            }
        }
    }
    throw error;
}

ShopError DirectShopConnection::lastError(int statementIndex) const
{
    return ShopError(QString::fromUtf8(mysql_error(m_mysql)), int(mysql_errno(m_mysql)),
                     statementIndex);
}
