/*
 * Builds SQL WHERE fragments from the texts typed in a grid's filter row. columnOf maps a Field to
 * the expression, type and coding the filter compares. condition turns one text into one
 * comparison, checking special texts first, then coded columns, numeric types, date and time
 * types, and finally text. conditions joins the non-empty results with AND. Values enter as parsed
 * numbers or as literals built by quoted, and a value the column's type cannot parse raises
 * DataError through badValue.
 */
#include "widgets/GridFilter.h"

#include "catalogue/data/DataError.h"
#include "catalogue/data/FormatSettings.h"

#include <cmath>

namespace {

const int CodedTag = 2;

bool isTextType(FieldType t)
{
    // Unknown types are filtered as text.
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown;
}

bool isNumberType(FieldType t)
{
    // Booleans are filtered as numbers.
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Boolean;
}

bool isEmptyQuotes(const QString &s)
{
    return s == QLatin1String("''") || s == QLatin1String("\"\"");
}

// Splits TEXT into its leading operator (longest first) and the value.
QString takeOperator(QString &text)
{
    // Two-character operators are tried first, so "<=5" yields "<=" and "5" rather than "<" and
    // "=5".
    static const char *const ops[] = {"<=", ">=", "<>", "=", "<", ">"};
    for (const char *op : ops) {
        const QLatin1String o(op);
        if (text.startsWith(o)) {
            text = text.mid(o.size()).trimmed();
            return o;
        }
    }
    // Without an operator the whole text is the value and equality is assumed.
    return QStringLiteral("=");
}

[[noreturn]] void badValue(const QString &text, const QString &what)
{
    throw DataError(QStringLiteral("Filtro non valido: '%1' non è %2").arg(text, what));
}

QString numberLiteral(const QString &value)
{
    bool ok = false;
    // Integers are re-printed from their parsed value. Other numbers go through TextToFloat and
    // are printed with 17 significant digits, so the literal keeps the parsed double; non-finite
    // values are rejected.
    const qint64 i = value.toLongLong(&ok);
    if (ok)
        return QString::number(i);
    double d = 0;
    if (!TextToFloat(value, d) || !std::isfinite(d))
        badValue(value, QStringLiteral("un numero"));
    return QString::number(d, 'g', 17);
}

} // namespace

GridFilter::Column GridFilter::columnOf(const Field &field, const QStringList &pickList)
{
    Column c;
    // Prefers the origin expression, then table.column, then the field name, so the filter targets
    // the underlying table rather than the result's column name.
    if (!field.OriginExpression().isEmpty())
        c.expression = field.OriginExpression();
    else if (!field.OriginField().isEmpty())
        c.expression = field.OriginTable().isEmpty() ? field.OriginField()
                                                     : field.OriginTable() + QLatin1Char('.') + field.OriginField();
    else
        c.expression = field.FieldName();
    c.type = field.DataType();
    c.coded = field.Tag() == CodedTag;
    c.pickList = pickList;
    return c;
}

QString GridFilter::quoted(const QString &text)
{
    QString s = text;
    // Doubling single quotes keeps the text inside the literal: O'Brien becomes 'O''Brien'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

int GridFilter::pickIndex(const QStringList &list, const QString &text)
{
    // An exact case-insensitive match beats an earlier prefix match: in {Alpha, Al}, typing "al"
    // gives 1.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString GridFilter::condition(const Column &column, const QString &typed) const
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const QString &x = column.expression;
    // Null tests apply to every column type and bypass value parsing.
    if (text == QLatin1String("!!"))
        return x + QLatin1String(" IS NOT NULL");
    if (text == QLatin1String("!"))
        return x + QLatin1String(" IS NULL");

    const bool textColumn = isTextType(column.type) && !column.coded;
    // Empty-string tests apply only to plain text columns; on other columns '' goes on to be
    // parsed as a value.
    if (textColumn && isEmptyQuotes(text))
        return x + QLatin1String(" = ''");
    if (textColumn && text.startsWith(QLatin1String("<>")) && isEmptyQuotes(text.mid(2).trimmed()))
        return x + QLatin1String(" <> ''");

    QString value = text;
    const QString op = takeOperator(value);

    if (column.coded && !column.pickList.isEmpty())
        return x + QLatin1Char(' ') + op + QLatin1Char(' ') + QString::number(pickIndex(column.pickList, value));

    if (isNumberType(column.type) || column.coded)
        return x + QLatin1Char(' ') + op + QLatin1Char(' ') + numberLiteral(value);

    switch (column.type) {
    case FieldType::Date: {
        QDate d;
        if (!TextToDate(value, d) || !d.isValid())
            badValue(value, QStringLiteral("una data"));
        return x + QLatin1Char(' ') + op + QLatin1Char(' ') + quoted(d.toString(QStringLiteral("yyyy-MM-dd")));
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (!TextToDateTime(value, dt) || !dt.isValid())
            badValue(value, QStringLiteral("una data"));
        return x + QLatin1Char(' ') + op + QLatin1Char(' ') +
               quoted(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case FieldType::Time: {
        // H:m:s is tried first, then H:m; either is re-printed as HH:mm:ss.
        const QTime t = QTime::fromString(value, QStringLiteral("H:m:s")).isValid()
                            ? QTime::fromString(value, QStringLiteral("H:m:s"))
                            : QTime::fromString(value, QStringLiteral("H:m"));
        if (!t.isValid())
            badValue(value, QStringLiteral("un'ora"));
        return x + QLatin1Char(' ') + op + QLatin1Char(' ') + quoted(t.toString(QStringLiteral("HH:mm:ss")));
    }
    default:
        break;
    }

    if (op == QLatin1String("=") || op == QLatin1String("<>")) {
        QString pattern = value.toUpper();
        pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
        // With wildcards on, "ab" becomes "%AB%"; a "*" the user typed at an end is already "%"
        // and is not doubled.
        if (m_addWildcards) {
            if (!pattern.startsWith(QLatin1Char('%')))
                pattern.prepend(QLatin1Char('%'));
            if (!pattern.endsWith(QLatin1Char('%')))
                pattern.append(QLatin1Char('%'));
        }
        return QStringLiteral("UPPER(%1) %2 %3")
            .arg(x, op == QLatin1String("=") ? QStringLiteral("LIKE") : QStringLiteral("NOT LIKE"), quoted(pattern));
    }
    // Other operators compare upper-cased text, e.g. ">m" gives UPPER(x) > 'M'.
    return QStringLiteral("UPPER(%1) %2 %3").arg(x, op, quoted(value.toUpper()));
}

QString GridFilter::conditions(const std::vector<Column> &columns, const QStringList &texts) const
{
    QStringList parts;
    // Columns and texts are paired by position; surplus entries in either list are ignored.
    for (size_t i = 0; i < columns.size() && i < size_t(texts.size()); ++i) {
        const QString c = condition(columns[i], texts[qsizetype(i)]);
        if (!c.isEmpty())
            parts << c;
    }
    return parts.join(QLatin1String(" AND "));
}
