/*
 * Packs a row of QVariant values into one byte array and reads it back. The array holds null bytes
 * with one bit per column, then a fixed slot per column whose size depends on its type, then the
 * text and blob bytes, which are appended after the fixed part and reached through an offset and a
 * length kept in the slot. add recomputes every slot offset, so all columns must be added before
 * any row is packed. A null column reads back as a null QVariant of the column's type.
 */
#include "catalogue/data/RowLayout.h"

#include <cstring>

namespace {

unsigned slotSize(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::Boolean:
        return 1;
    case FieldType::Memo:
    case FieldType::Blob:
        return 12; // kind + blob id, or kind + offset + length
    default:
        return 8; // 64-bit numbers, date-times; texts: offset + length
    }
}

template <typename T> void put(QByteArray &row, unsigned off, T v)
{
    std::memcpy(row.data() + off, &v, sizeof v);
}

template <typename T> T get(const QByteArray &row, unsigned off)
{
    // A read that would run past the end of ROW returns a zero value instead of touching memory
    // outside it.
    T v{};
    if (qsizetype(off + sizeof v) > row.size())
        return v;
    std::memcpy(&v, row.constData() + off, sizeof v);
    return v;
}

// A date-time is stored as Julian day times this plus the milliseconds since midnight: day 2 at
// 00:00:01 gives 2 × 86400000 + 1000 = 172801000.
constexpr qint64 kMsPerDay = 86400000;

} // namespace

void RowLayout::clear()
{
    m_slots.clear();
    m_fixed = 0;
}

int RowLayout::add(FieldType type)
{
    m_slots.push_back({type, 0});
    unsigned off = 0;
    // Offsets are laid out again in declaration order on each add, with no padding. For example,
    // Integer, Boolean and Float give offsets 0, 4 and 5 and a fixed size of 13.
    for (Slot &s : m_slots) {
        s.offset = off;
        off += slotSize(s.type);
    }
    m_fixed = off;
    return int(m_slots.size()) - 1;
}

QByteArray RowLayout::emptyRow() const
{
    QByteArray row(qsizetype(nullBytes() + m_fixed), '\0');
    // A fresh row has every null bit set and zeroed slots, so every column reads as null until it
    // is written.
    std::memset(row.data(), 0xff, nullBytes());
    return row;
}

QByteArray RowLayout::pack(const std::vector<QVariant> &values) const
{
    const unsigned nb = nullBytes();
    QByteArray row(qsizetype(nb + m_fixed), '\0');
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Values missing at the end of the list count as null.
        const QVariant &v = i < values.size() ? values[i] : QVariant();
        const unsigned off = nb + m_slots[i].offset;
        if (v.isNull() || !v.isValid()) {
            // Here the bitmap starts clear, so only null columns set their bit, and their slots
            // stay zero.
            row[qsizetype(i / 8)] = char(row[qsizetype(i / 8)] | (1 << (i % 8)));
            continue;
        }
        switch (m_slots[i].type) {
        case FieldType::Integer:
            put<qint32>(row, off, qint32(v.toInt()));
            break;
        case FieldType::LargeInt:
            put<qint64>(row, off, v.toLongLong());
            break;
        case FieldType::Float:
            put<double>(row, off, v.toDouble());
            break;
        case FieldType::Boolean:
            put<quint8>(row, off, v.toBool() ? 1 : 0);
            break;
        case FieldType::Date:
            put<qint32>(row, off, qint32(v.toDate().toJulianDay()));
            break;
        case FieldType::Time:
            put<qint32>(row, off, qint32(v.toTime().msecsSinceStartOfDay()));
            break;
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            put<qint64>(row, off, dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay());
            break;
        }
        case FieldType::Memo:
        case FieldType::Blob:
            // The first word of the slot is a kind: 0 means a blob id, 1 raw bytes, 2 UTF-8 text;
            // value() tells them apart by it.
            if (v.canConvert<BlobId>() && v.userType() == qMetaTypeId<BlobId>()) {
                put<quint32>(row, off, 0);
                put<quint64>(row, off + 4, v.value<BlobId>().id);
                break;
            } else {
                const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                put<quint32>(row, off, v.typeId() == QMetaType::QByteArray ? 1 : 2);
                // The offset is the row's size before appending, so it counts from the start of
                // ROW including the null bytes, and value() can slice it with mid directly.
                put<quint32>(row, off + 4, quint32(row.size()));
                put<quint32>(row, off + 8, quint32(bytes.size()));
                row.append(bytes);
            }
            break;
        default: {
            const QByteArray bytes = v.toString().toUtf8();
            put<quint32>(row, off, quint32(row.size()));
            put<quint32>(row, off + 4, quint32(bytes.size()));
            row.append(bytes);
        }
        }
    }
    return row;
}

bool RowLayout::isNull(const QByteArray &row, int col) const
{
    // An empty row counts every column as null.
    if (row.isEmpty())
        return true;
    return (quint8(row[col / 8]) >> (col % 8)) & 1;
}

QVariant RowLayout::value(const QByteArray &row, int col) const
{
    const Slot &s = m_slots[size_t(col)];
    if (isNull(row, col)) {
        switch (s.type) {
        case FieldType::Integer:
            return QVariant(QMetaType(QMetaType::Int));
        case FieldType::LargeInt:
            return QVariant(QMetaType(QMetaType::LongLong));
        case FieldType::Float:
            return QVariant(QMetaType(QMetaType::Double));
        case FieldType::Boolean:
            return QVariant(QMetaType(QMetaType::Bool));
        case FieldType::Date:
            return QVariant(QMetaType(QMetaType::QDate));
        case FieldType::Time:
            return QVariant(QMetaType(QMetaType::QTime));
        case FieldType::DateTime:
            return QVariant(QMetaType(QMetaType::QDateTime));
        // A null Memo falls to the default case and reads as a null QString.
        case FieldType::Blob:
            return QVariant(QMetaType(QMetaType::QByteArray));
        default:
            return QVariant(QMetaType(QMetaType::QString));
        }
    }
    const unsigned off = nullBytes() + s.offset;
    switch (s.type) {
    case FieldType::Integer:
        return int(get<qint32>(row, off));
    case FieldType::LargeInt:
        return get<qint64>(row, off);
    case FieldType::Float:
        return get<double>(row, off);
    case FieldType::Boolean:
        return get<quint8>(row, off) != 0;
    case FieldType::Date:
        return QDate::fromJulianDay(get<qint32>(row, off));
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(get<qint32>(row, off));
    case FieldType::DateTime: {
        const qint64 v = get<qint64>(row, off);
        // This is floor division, so the milliseconds part stays non-negative before Julian day 0:
        // v = -1 gives day -1 and 86399999 ms.
        const qint64 day = v >= 0 ? v / kMsPerDay : -((-v + kMsPerDay - 1) / kMsPerDay);
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(v - day * kMsPerDay)));
    }
    case FieldType::Memo:
    case FieldType::Blob: {
        const quint32 kind = get<quint32>(row, off);
        if (kind == 0)
            return QVariant::fromValue(BlobId{get<quint64>(row, off + 4)});
        const QByteArray bytes = row.mid(get<quint32>(row, off + 4), get<quint32>(row, off + 8));
        if (kind == 1)
            return bytes;
        return QString::fromUtf8(bytes);
    }
    default:
        return QString::fromUtf8(row.constData() + get<quint32>(row, off), get<quint32>(row, off + 4));
    }
}

std::vector<QVariant> RowLayout::unpack(const QByteArray &row) const
{
    std::vector<QVariant> out(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i)
        out[i] = value(row, int(i));
    return out;
}
