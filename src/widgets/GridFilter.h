#pragma once
// Turns the texts of a grid's filter row into one SQL condition for a data
// set's server-side filter. Every typed value reaches the statement as a
// literal: texts quoted, numbers and dates parsed first, so a filter text can
// only narrow the rows, never change the statement.
//
// Syntax of a text: an optional operator (=, <, >, <=, >=, <>; "=" when
// none) and a value. Text columns compare with LIKE / NOT LIKE in upper case;
// "*" stands for "%". Special texts: '' or "" (empty), <>'' or <>"" (not
// empty), ! (null), !! (not null).
#include "catalogue/data/Field.h"

#include <QString>
#include <QStringList>
#include <vector>

class GridFilter
{
public:
    struct Column
    {
        // What the condition compares: the column of the underlying table.
        QString expression;
        FieldType type = FieldType::String;
        // Coded columns: the text is turned into the code through this list.
        bool coded = false;
        QStringList pickList;
    };

    // The filter column of FIELD: its origin table column and its type;
    // fields with tag 2 are coded columns over PICKLIST.
    static Column columnOf(const Field &field, const QStringList &pickList = {});

    // Wraps a typed text in '%' for the text columns' LIKE.
    bool AddWildcards() const { return m_addWildcards; }
    void SetAddWildcards(bool on) { m_addWildcards = on; }

    // The condition for TEXT on COLUMN; empty for an empty text. Throws
    // DataError for a value the column cannot hold (e.g. letters for a number).
    QString condition(const Column &column, const QString &text) const;
    // All non-empty texts' conditions joined with AND.
    QString conditions(const std::vector<Column> &columns, const QStringList &texts) const;

    // TEXT as a quoted SQL string literal.
    static QString quoted(const QString &text);
    // Position of TEXT in LIST: equal ignoring case, else the first entry
    // beginning with it, else -1.
    static int pickIndex(const QStringList &list, const QString &text);

private:
    bool m_addWildcards = false;
};
