/*
 * Wraps one prepared statement in a transaction. The constructor turns :name placeholders into ?,
 * prepares the SQL and records each output column's type and its offsets in the output message.
 * setParam and setParamAt store values per ? slot. execute() and open() then build an input
 * message that describes each parameter by its value's own type and writes blobs first. Rows land
 * in one reused output buffer, filled by execute() for single-row output or by fetch() through a
 * cursor. value() and isNull() decode the current row from that buffer, and close() runs before
 * every new execution.
 */
#include "catalogue/fb/FbStatement.h"

#include "catalogue/fb/FbApi.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbSqlText.h"
#include "catalogue/fb/FbTransaction.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace fb {

namespace {

constexpr unsigned kUtf8 = 4; // the engine's character set numbers
constexpr unsigned kOctets = 1;

// Maps the engine's SQL type to a ColumnType. A negative scale marks a scaled number, which
// becomes Double: SQL_LONG with scale -2 holding 12345 is 123.45. Blob sub type 1 is text.
ColumnType classify(unsigned sqlType, int subType, int scale)
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? ColumnType::Double : ColumnType::Integer;
    case SQL_INT64:
        return scale < 0 ? ColumnType::Double : ColumnType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Double;
    case SQL_TEXT:
    case SQL_VARYING:
        return ColumnType::Text;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    default:
        return ColumnType::Other;
    }
}

// Gives the type of the typed null QVariant returned for a null column, so a null still carries
// its column's type; Other gives an invalid type.
QMetaType metaTypeOf(ColumnType t)
{
    switch (t) {
    case ColumnType::Integer:
        return QMetaType(QMetaType::Int);
    case ColumnType::BigInt:
        return QMetaType(QMetaType::LongLong);
    case ColumnType::Double:
        return QMetaType(QMetaType::Double);
    case ColumnType::Text:
    case ColumnType::TextBlob:
        return QMetaType(QMetaType::QString);
    case ColumnType::Date:
        return QMetaType(QMetaType::QDate);
    case ColumnType::Time:
        return QMetaType(QMetaType::QTime);
    case ColumnType::Timestamp:
        return QMetaType(QMetaType::QDateTime);
    case ColumnType::Blob:
        return QMetaType(QMetaType::QByteArray);
    case ColumnType::Boolean:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// Divisors for scaled numbers, indexed by minus the scale, covering scales 0 to -18; value()
// divides by 1 beyond that range.
const double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Reads a whole blob in 32 KiB pieces. RESULT_SEGMENT means the buffer took only part of a segment
// and more follows, so both it and RESULT_OK keep reading; anything else stops the loop.
QByteArray readBlobBytes(Transaction &tr, ISC_QUAD id)
{
    api::Status st;
    IBlob *blob = tr.connection().handle()->openBlob(&st, tr.handle(), &id, 0, nullptr);
    st.check();
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned len = 0;
        const int rc = blob->getSegment(&st, sizeof buf, buf, &len);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            data.append(buf, int(len));
            continue;
        }
        break;
    }
    // On error the blob handle is released without being closed, and check() then throws the
    // error.
    if (st.failed()) {
        blob->release();
        st.check();
    }
    blob->close(&st);
    st.check();
    return data;
}

// Creates a blob in TR and writes DATA in segments of at most 32768 bytes, so 70000 bytes go as
// 32768, 32768 and 4464. Empty DATA writes no segment. The returned id is copied into the input
// message.
ISC_QUAD writeBlob(Transaction &tr, const QByteArray &data)
{
    api::Status st;
    ISC_QUAD id{};
    IBlob *blob = tr.connection().handle()->createBlob(&st, tr.handle(), &id, 0, nullptr);
    st.check();
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const qsizetype n = std::min<qsizetype>(32768, data.size() - pos);
        blob->putSegment(&st, unsigned(n), data.constData() + pos);
        // A failed segment cancels the blob so nothing of it is kept, then the error is thrown.
        if (st.failed()) {
            blob->cancel(&st);
            st.check();
        }
    }
    blob->close(&st);
    st.check();
    return id;
}

// Counts bool as integral here, so a bool bound to a parameter that is not BOOLEAN is sent as
// INT64 0 or 1.
bool isIntegral(const QVariant &v) { return isIntegralValue(v) || v.typeId() == QMetaType::Bool; }

} // namespace

// Rewrites :name placeholders to ? and fills NAMES with one entry per ? in the result, in order:
// the name, or empty for a ? written in the SQL. Quoted strings and comments are copied unchanged,
// so ':x' inside quotes stays text. For "a = :id or b = ?", NAMES becomes [id, ""].
QString translateParameters(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    names.clear();
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (const qsizetype end = skipQuotedOrComment(sql, i); end != i) {
            out += sql.mid(i, end - i);
            // end - 1 because the loop's ++i then lands on end.
            i = end - 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            names << QString();
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

Statement::Statement(Transaction &tr, const QString &sql) : m_tr(tr), m_sql(sql)
{
    QStringList placeholders;
    const QByteArray text = translateParameters(sql, placeholders).toUtf8();
    // Names match case-insensitively, so :Id and :ID share one index in m_paramNames.
    // m_placeholderName maps each ? to that index, or to -1 for an unnamed ?.
    for (const QString &name : placeholders) {
        if (name.isEmpty()) {
            m_placeholderName.push_back(-1);
            continue;
        }
        int idx = -1;
        for (int k = 0; k < m_paramNames.size(); ++k)
            if (m_paramNames[k].compare(name, Qt::CaseInsensitive) == 0)
                idx = k;
        if (idx < 0) {
            m_paramNames << name;
            idx = int(m_paramNames.size()) - 1;
        }
        m_placeholderName.push_back(idx);
    }
    // m_params holds one slot per ?, so a name used twice fills two slots.
    m_params.resize(m_placeholderName.size());

    api::Status st;
    m_stmt = tr.connection().handle()->prepare(&st, tr.handle(), 0, text.constData(), SQL_DIALECT_V6,
                                                IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_type = m_stmt->getType(&st);
    m_inMeta = m_stmt->getInputMetadata(&st);
    st.check();
    m_outMeta = m_stmt->getOutputMetadata(&st);
    st.check();

    const unsigned count = m_outMeta->getCount(&st);
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
        c.field = QString::fromUtf8(m_outMeta->getField(&st, i));
        c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
        // A column without an alias takes its field name.
        if (c.name.isEmpty())
            c.name = c.field;
        c.sqlType = int(m_outMeta->getType(&st, i));
        c.subType = m_outMeta->getSubType(&st, i);
        c.scale = m_outMeta->getScale(&st, i);
        c.nullable = m_outMeta->isNullable(&st, i);
        c.type = classify(unsigned(c.sqlType), c.subType, c.scale);
        const unsigned bytes = m_outMeta->getLength(&st, i);
        const unsigned cs = m_outMeta->getCharSet(&st, i);
        // UTF8 text reports its size in bytes at four per character, so VARCHAR(10) gives 40 bytes
        // and length 10; byteLength keeps the raw 40 for reading CHAR data.
        c.length = (c.type == ColumnType::Text && cs == kUtf8) ? int(bytes / 4) : int(bytes);
        c.byteLength = bytes;
        c.octets = c.type == ColumnType::Text && cs == kOctets;
        // OCTETS text is raw bytes, so it is reported as Blob. value() still reads it through the
        // SQL_TEXT or SQL_VARYING case and returns a QByteArray.
        if (c.octets)
            c.type = ColumnType::Blob;
        m_columns.push_back(c);
        m_offsets.push_back(m_outMeta->getOffset(&st, i));
        m_nullOffsets.push_back(m_outMeta->getNullOffset(&st, i));
    }
    st.check();
}

Statement::~Statement()
{
    // Any open cursor is closed before the metadata and the statement go.
    close();
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    if (m_stmt) {
        api::Status st;
        // On success free() also releases the interface; only when it fails is the reference
        // released directly.
        m_stmt->free(&st);
        if (st.failed())
            m_stmt->release();
    }
}

bool Statement::returnsRows() const
{
    // Only selects go through a cursor. Other statements with output columns give at most one row,
    // filled by execute().
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

bool Statement::hasParameter(const QString &name) const
{
    for (const QString &n : m_paramNames)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Sets every ? slot that carries NAME, with the last matching name winning; throws when no
// placeholder had it.
void Statement::setParam(const QString &name, const QVariant &value)
{
    int idx = -1;
    for (int k = 0; k < m_paramNames.size(); ++k)
        if (m_paramNames[k].compare(name, Qt::CaseInsensitive) == 0)
            idx = k;
    if (idx < 0)
        throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
    for (size_t i = 0; i < m_placeholderName.size(); ++i)
        if (m_placeholderName[i] == idx)
            m_params[i] = {value, true};
}

// INDEX counts ? slots in SQL order, named ones included, from 0.
void Statement::setParamAt(int index, const QVariant &value)
{
    if (index < 0 || size_t(index) >= m_params.size())
        throw Error(QStringLiteral("Parameter index %1 out of range").arg(index));
    m_params[size_t(index)] = {value, true};
}

// Describes each parameter by the value given, so the engine converts (and
// reports truncation) rather than this code guessing at column sizes.
void Statement::buildInput(std::vector<unsigned char> &buf, IMessageMetadata *&meta)
{
    api::Status st;
    const unsigned count = m_inMeta->getCount(&st);
    st.check();
    // The slot count found by translateParameters must equal the engine's parameter count, or
    // nothing is sent.
    if (count != m_params.size())
        throw Error(QStringLiteral("Parameter count mismatch"));
    IMetadataBuilder *b = m_inMeta->getBuilder(&st);
    st.check();
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = m_params[i].value;
        const unsigned orig = m_inMeta->getType(&st, i);
        // A null or invalid value keeps the engine's own type with the nullable bit (1) set; the
        // second pass writes only its null flag.
        if (v.isNull() || !v.isValid()) {
            b->setType(&st, i, orig | 1);
            continue;
        }
        // A blob parameter always takes a blob id, whatever the value's type; the data itself is
        // written as a blob in the second pass.
        if (orig == SQL_BLOB) {
            b->setType(&st, i, SQL_BLOB | 1);
            b->setLength(&st, i, sizeof(ISC_QUAD));
        } else if (v.typeId() == QMetaType::Bool && orig == SQL_BOOLEAN) {
            b->setType(&st, i, SQL_BOOLEAN | 1);
            b->setLength(&st, i, 1);
        } else if (isIntegral(v)) {
            b->setType(&st, i, SQL_INT64 | 1);
            b->setLength(&st, i, sizeof(qint64));
            b->setScale(&st, i, 0);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            b->setType(&st, i, SQL_DOUBLE | 1);
            b->setLength(&st, i, sizeof(double));
            b->setScale(&st, i, 0);
        } else if (v.typeId() == QMetaType::QDate) {
            b->setType(&st, i, SQL_TYPE_DATE | 1);
            b->setLength(&st, i, sizeof(ISC_DATE));
        } else if (v.typeId() == QMetaType::QDateTime) {
            b->setType(&st, i, SQL_TIMESTAMP | 1);
            b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
        } else if (v.typeId() == QMetaType::QTime) {
            b->setType(&st, i, SQL_TYPE_TIME | 1);
            b->setLength(&st, i, sizeof(ISC_TIME));
        } else {
            texts[i] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            b->setType(&st, i, SQL_VARYING | 1);
            b->setLength(&st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
            b->setCharSet(&st, i, v.typeId() == QMetaType::QByteArray ? kOctets : kUtf8);
            b->setScale(&st, i, 0);
        }
        st.check();
    }
    meta = b->getMetadata(&st);
    b->release();
    st.check();
    // The second pass fills a zeroed message at the offsets of the rebuilt metadata, not the
    // prepared one.
    buf.assign(meta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = m_params[i].value;
        unsigned char *p = buf.data() + meta->getOffset(&st, i);
        auto *nul = reinterpret_cast<short *>(buf.data() + meta->getNullOffset(&st, i));
        if (v.isNull() || !v.isValid()) {
            *nul = -1;
            continue;
        }
        *nul = 0;
        // Masking off the nullable bit picks the case by the type chosen in the first pass.
        switch (meta->getType(&st, i) & ~1u) {
        case SQL_BLOB: {
            const QByteArray data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            ISC_QUAD id = writeBlob(m_tr, data);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? FB_TRUE : FB_FALSE;
            break;
        case SQL_INT64: {
            const qint64 x = v.typeId() == QMetaType::Bool ? qint64(v.toBool()) : v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE x = api::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            const ISC_TIME x = api::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                                       unsigned(t.msec()) * 10);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x;
            x.timestamp_date = api::util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                       unsigned(dt.date().day()));
            x.timestamp_time = api::util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                       unsigned(dt.time().second()), unsigned(dt.time().msec()) * 10);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            const unsigned short len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, texts[i].constData(), len);
            break;
        }
        default:
            *nul = -1;
        }
    }
    st.check();
}

// Sizes the output buffer to the prepared output message once; later calls keep it, and every
// fetch overwrites it in place.
void Statement::ensureOutputBuffer()
{
    api::Status st;
    const unsigned len = m_outMeta->getMessageLength(&st);
    st.check();
    if (m_out.size() != len)
        m_out.assign(len, 0);
}

void Statement::execute()
{
    close();
    // Slots never given a value are sent as null.
    for (size_t i = 0; i < m_params.size(); ++i)
        if (!m_params[i].set)
            m_params[i].value = QVariant();
    // Row-returning statements are only opened here; their rows come from fetch().
    if (returnsRows()) {
        open();
        return;
    }
    std::vector<unsigned char> in;
    IMessageMetadata *inMeta = nullptr;
    buildInput(in, inMeta);
    ensureOutputBuffer();
    api::Status st;
    const bool hasOut = !m_columns.empty();
    // With output columns (such as EXECUTE PROCEDURE or a RETURNING clause), the single row is
    // written straight into m_out and is readable at once without fetch().
    m_stmt->execute(&st, m_tr.handle(), inMeta, in.data(), hasOut ? m_outMeta : nullptr, hasOut ? m_out.data() : nullptr);
    inMeta->release();
    st.check();
    m_haveRow = hasOut;
    // An affected-row count that cannot be read is reported as -1.
    m_affected = qint64(m_stmt->getAffectedRecords(&st));
    if (st.failed())
        m_affected = -1;
}

void Statement::open()
{
    close();
    std::vector<unsigned char> in;
    IMessageMetadata *inMeta = nullptr;
    buildInput(in, inMeta);
    ensureOutputBuffer();
    api::Status st;
    // The cursor reads each row into m_out through the prepared output metadata; fetch() supplies
    // the buffer.
    IResultSet *rs = m_stmt->openCursor(&st, m_tr.handle(), inMeta, in.data(), m_outMeta, 0);
    inMeta->release();
    st.check();
    m_cursor = rs;
}

bool Statement::fetch()
{
    // Without an open cursor there is nothing to read.
    if (!m_cursor)
        return false;
    api::Status st;
    const int rc = m_cursor->fetchNext(&st, m_out.data());
    st.check();
    if (rc == IStatus::RESULT_OK) {
        m_haveRow = true;
        return true;
    }
    // At the end of the rows there is no current row, so isNull() is true for every column, and
    // the cursor is closed.
    m_haveRow = false;
    close();
    return false;
}

void Statement::close()
{
    if (m_cursor) {
        api::Status st;
        m_cursor->close(&st);
        // On success close() releases the cursor. On failure the reference is released directly,
        // and the pointer is cleared either way, so repeated calls are harmless.
        if (st.failed())
            m_cursor->release();
        m_cursor = nullptr;
    }
}

// Returns the current row's 8-byte blob id, or 0 for a null or a column that is not a blob;
// readBlob() takes it later while the transaction lasts.
quint64 Statement::blobId(int col) const
{
    if (isNull(col) || m_columns[size_t(col)].sqlType != SQL_BLOB)
        return 0;
    quint64 id;
    std::memcpy(&id, m_out.data() + m_offsets[size_t(col)], sizeof id);
    return id;
}

QVariant Statement::readBlob(int col, quint64 id) const
{
    const Column &c = m_columns[size_t(col)];
    // An id of 0 gives the column's typed null.
    if (id == 0)
        return QVariant(metaTypeOf(c.type));
    ISC_QUAD quad;
    std::memcpy(&quad, &id, sizeof quad);
    const QByteArray data = readBlobBytes(m_tr, quad);
    // TextBlob data is decoded as UTF8; other blobs return their bytes.
    if (c.type == ColumnType::TextBlob)
        return QString::fromUtf8(data);
    return data;
}

// Case-insensitive; the first column with NAME wins, and -1 means none.
int Statement::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Statement::isNull(int col) const
{
    // With no current row every column reads as null. COL is not range-checked, so it must be a
    // valid column index.
    if (!m_haveRow)
        return true;
    short nul;
    std::memcpy(&nul, m_out.data() + m_nullOffsets[size_t(col)], sizeof nul);
    // The engine's null indicator is a short that is nonzero for null.
    return nul != 0;
}

QVariant Statement::value(int col) const
{
    const Column &c = m_columns[size_t(col)];
    if (isNull(col))
        return QVariant(metaTypeOf(c.type));
    const unsigned char *p = m_out.data() + m_offsets[size_t(col)];
    // Scale -2 gives divisor 100, so a stored 12345 reads as 123.45.
    const double scaleDiv = c.scale < 0 && -c.scale <= 18 ? kPow10[-c.scale] : 1.0;
    switch (unsigned(c.sqlType)) {
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(x / scaleDiv) : QVariant(int(x));
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(x / scaleDiv) : QVariant(int(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(double(x) / scaleDiv) : QVariant(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return QVariant(double(x));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return QVariant(x);
    }
    case SQL_TEXT: {
        unsigned len = c.byteLength;
        if (c.octets) // row keys and other raw bytes keep every byte
            return QByteArray(reinterpret_cast<const char *>(p), qsizetype(len));
        // CHAR text is padded with spaces to its byte length, and the padding is dropped: 'ab' in
        // CHAR(5) reads as "ab".
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(len));
    }
    case SQL_VARYING: {
        unsigned short len;
        // VARCHAR data is a 2-byte length followed by that many bytes.
        std::memcpy(&len, p, sizeof len);
        if (c.octets)
            return QByteArray(reinterpret_cast<const char *>(p + 2), len);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), len);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        unsigned y, m, d;
        api::util()->decodeDate(x, &y, &m, &d);
        return QDate(int(y), int(m), int(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        unsigned h, mi, s, f;
        api::util()->decodeTime(x, &h, &mi, &s, &f);
        // The fraction is in tenths of a millisecond, and f / 10 drops the last digit, so 2505
        // reads as 250 ms.
        return QTime(int(h), int(mi), int(s), int(f / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        unsigned y, m, d, h, mi, s, f;
        api::util()->decodeDate(x.timestamp_date, &y, &m, &d);
        api::util()->decodeTime(x.timestamp_time, &h, &mi, &s, &f);
        return QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
    }
    case SQL_BLOB: {
        quint64 id;
        std::memcpy(&id, p, sizeof id);
        // Blob contents are read at once, opening the blob in this statement's transaction.
        return readBlob(col, id);
    }
    case SQL_BOOLEAN:
        // BOOLEAN is one byte, and any nonzero byte reads as true.
        return QVariant(*p != 0);
    default:
        return QVariant();
    }
}

} // namespace fb
