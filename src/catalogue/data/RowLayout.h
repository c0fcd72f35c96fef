#pragma once
// One packed byte buffer per cached row: a null bitmap, fixed slots for
// numbers and dates, and the texts as UTF-8 behind them. BLOB columns keep
// the engine's blob id until their contents are written into the row.
#include "catalogue/data/Field.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <vector>

// The stored form of a BLOB not read yet.
struct BlobId
{
    quint64 id = 0;
};
Q_DECLARE_METATYPE(BlobId)

class RowLayout
{
public:
    void clear();
    // Adds a column of TYPE; returns its slot number.
    int add(FieldType type);
    int count() const { return int(m_slots.size()); }
    FieldType type(int col) const { return m_slots[size_t(col)].type; }

    // VALUES holds one value per column (null for null); BLOB columns hold a
    // BlobId, a QByteArray or a QString.
    QByteArray pack(const std::vector<QVariant> &values) const;
    QByteArray emptyRow() const;
    bool isNull(const QByteArray &row, int col) const;
    // The value of COL; a BLOB not read yet comes back as a BlobId.
    QVariant value(const QByteArray &row, int col) const;
    std::vector<QVariant> unpack(const QByteArray &row) const;

private:
    struct Slot
    {
        FieldType type;
        unsigned offset;
    };
    std::vector<Slot> m_slots;
    unsigned m_fixed = 0;
    unsigned nullBytes() const { return unsigned((m_slots.size() + 7) / 8); }
};
