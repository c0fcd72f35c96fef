/*
 * Implements a data-set column: display settings (label, width, alignment, formats, edit mask),
 * typed get and set accessors, display and edit texts, and lookup fields. Values live in the
 * owning data set. Reads go through rawValue and writes through writeValue, so a field with no
 * data set reads as null and throws on a write. Setters pass the incoming value through convert,
 * which fits it to the field type and throws DataError with a user-facing message on bad input.
 * Lookup fields compute their value from key fields and a second data set, and cache the results
 * until that data set's generation changes.
 */
#include "catalogue/data/Field.h"

#include "catalogue/fb/FbSqlText.h"

#include "catalogue/data/DataError.h"
#include "catalogue/data/DataSet.h"
#include "catalogue/data/FormatSettings.h"

#include <QTime>
#include <cmath>

namespace {

bool isIntegral(const QVariant &v) { return fb::isIntegralValue(v); }

bool isNumeric(const QVariant &v)
{
    // Float and Double count as numeric alongside the integral types.
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString dateTimeText(const QDateTime &dt)
{
    const FormatSettings &fs = FormatSettings::global();
    // A value at exactly midnight is shown as a date only.
    if (dt.time() == QTime(0, 0))
        return FormatDateTime(fs.ShortDateFormat, dt);
    return FormatDateTime(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat, dt);
}

bool parseTime(const QString &text, QTime &t)
{
    const QStringList p = text.trimmed().split(QLatin1Char(':'));
    // Accepts "h:m" or "h:m:s". "9:30" becomes 09:30:00, while "25:00" fails QTime::isValid.
    if (p.size() < 2 || p.size() > 3)
        return false;
    // c starts true so that two-part text passes the check without a seconds part.
    bool a, b, c = true;
    const int h = p[0].toInt(&a), m = p[1].toInt(&b), s = p.size() > 2 ? p[2].toInt(&c) : 0;
    if (!a || !b || !c || !QTime::isValid(h, m, s))
        return false;
    t = QTime(h, m, s);
    return true;
}

} // namespace

Field::Field(const QString &fieldName, FieldType type, int size) : m_name(fieldName), m_type(type), m_size(size) {}

Field::~Field() = default;

void Field::SetDisplayLabel(const QString &label)
{
    // The label always raises a layout event, even when unchanged, unlike SetVisible.
    m_label = label;
    layoutChanged();
}

void Field::SetVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    layoutChanged();
}

int Field::DisplayWidth() const
{
    // A negative stored width means unset. The default then depends on the type: a String uses its
    // size, or 20 when the size is 0.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? m_size : 20;
    case FieldType::LargeInt:
        return 15;
    case FieldType::DateTime:
        return 18;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

void Field::SetDisplayWidth(int w)
{
    m_displayWidth = w;
    layoutChanged();
}

Qt::Alignment Field::Alignment() const
{
    // A negative stored value means unset, which gives right alignment for numeric types and left
    // for all others.
    if (m_alignment >= 0)
        return Qt::Alignment(m_alignment);
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

void Field::SetAlignment(Qt::Alignment a)
{
    m_alignment = int(a);
    layoutChanged();
}

void Field::SetDisplayFormat(const QString &f)
{
    m_displayFormat = f;
    layoutChanged();
}

void Field::SetEditMask(const QString &mask)
{
    m_maskText = mask;
    // The mask is parsed once here, and no layout event is raised.
    m_mask = EditMask(mask);
}

void Field::layoutChanged()
{
    // Without a data set, layout changes go unreported.
    if (m_dataSet)
        m_dataSet->notify(DataEvent::LayoutChange);
}

void Field::invalidValue(const QString &text, const char *what) const
{
    // WHAT names the type the text should have had; the user reads it in Italian.
    static const struct
    {
        const char *type, *wanted;
    } wanted[] = {{"integer", "un numero intero"},      {"floating point", "un numero"}, {"date", "una data"},
                  {"date and time", "una data e un'ora"}, {"time", "un'ora"},          {"boolean", "vero o falso"}};
    // A type name missing from the table is shown as passed.
    QString expected = QString::fromLatin1(what);
    for (const auto &w : wanted)
        if (qstrcmp(w.type, what) == 0)
            expected = QString::fromLatin1(w.wanted);
    // This always throws, so callers continue only on valid input.
    throw DataError(QStringLiteral("'%1' non va bene per il campo '%2': serve %3.").arg(text, DisplayName(), expected));
}

// ---------------------------------------------------------------- raw value

QVariant Field::rawValue() const
{
    // Without a data set, a field reads as null.
    return m_dataSet ? m_dataSet->fieldValue(*this) : QVariant();
}

void Field::writeValue(const QVariant &v)
{
    // A write needs a data set, unlike a read.
    if (!m_dataSet)
        throw DataError(QStringLiteral("Field '%1' has no dataset").arg(m_name));
    m_dataSet->writeFieldValue(*this, v);
}

QVariant Field::OldValue() const
{
    return m_dataSet ? m_dataSet->oldFieldValue(*this) : QVariant();
}

bool Field::IsNull() const
{
    return rawValue().isNull();
}

void Field::Clear()
{
    writeValue(QVariant());
}

QVariant Field::convert(const QVariant &v) const
{
    // Null and invalid variants become null for every type, before any conversion.
    if (v.isNull() || !v.isValid())
        return QVariant();
    const QString text = v.toString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 x = 0;
        // A Bool converts to 0 or 1.
        if (isIntegral(v) || v.typeId() == QMetaType::Bool) {
            x = v.toLongLong();
        } else if (isNumeric(v)) {
            // Doubles are rounded, so 2.5 becomes 3.
            x = qRound64(v.toDouble());
        } else {
            bool ok = false;
            x = text.trimmed().toLongLong(&ok);
            if (!ok)
                invalidValue(text, "integer");
        }
        if (m_type == FieldType::Integer) {
            // The range check comes after conversion, so "3000000000" is refused for Integer but
            // kept for LargeInt.
            if (x < INT_MIN || x > INT_MAX)
                invalidValue(QString::number(x), "integer");
            return int(x);
        }
        return x;
    }
    case FieldType::Float: {
        // A Bool becomes 1.0 or 0.0, and text must parse through TextToFloat.
        if (isNumeric(v) || v.typeId() == QMetaType::Bool)
            return v.toDouble();
        double d = 0;
        if (!TextToFloat(text, d))
            invalidValue(text, "floating point");
        return d;
    }
    case FieldType::String:
    case FieldType::Memo:
        // Doubles, dates and date-times become text in the global formats, and byte arrays are
        // read as UTF-8.
        if (v.typeId() == QMetaType::Double)
            return FloatToStr(v.toDouble());
        if (v.typeId() == QMetaType::QDate)
            return FormatDateTime(FormatSettings::global().ShortDateFormat, v.toDate().startOfDay());
        if (v.typeId() == QMetaType::QDateTime)
            return dateTimeText(v.toDateTime());
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return text;
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        QDate d;
        if (!TextToDate(text, d))
            invalidValue(text, "date");
        return d;
    }
    case FieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        QDateTime dt;
        if (!TextToDateTime(text, dt))
            invalidValue(text, "date and time");
        return dt;
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        QTime t;
        if (!parseTime(text, t))
            invalidValue(text, "time");
        return t;
    }
    case FieldType::Boolean: {
        if (v.typeId() == QMetaType::Bool || isNumeric(v))
            return v.toDouble() != 0 || (v.typeId() == QMetaType::Bool && v.toBool());
        const QString t = text.trimmed();
        // Text accepts "true" or "false" in any case, or "1" and "0". Any other text is refused.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        invalidValue(text, "boolean");
    }
    case FieldType::Blob:
        // Values that are not bytes are stored as the UTF-8 of their text.
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : text.toUtf8();
    default:
        return v;
    }
}

// ---------------------------------------------------------------- typed access

QVariant Field::AsVariant() const
{
    return rawValue();
}

void Field::SetAsVariant(const QVariant &v)
{
    // Lookup fields store the value unconverted. All other fields fit it to their type first.
    writeValue(m_kind == FieldKind::Lookup ? v : convert(v));
}

QString Field::AsString() const
{
    const QVariant v = rawValue();
    // A null value reads as an empty string.
    if (v.isNull())
        return QString();
    switch (m_type) {
    case FieldType::Float:
        return FloatToStr(v.toDouble());
    case FieldType::Date:
        return FormatDateTime(FormatSettings::global().ShortDateFormat, v.toDate().startOfDay());
    case FieldType::DateTime:
        return dateTimeText(v.toDateTime());
    case FieldType::Time:
        // A time is formatted by setting it on a fixed day, so only the time part shows.
        return FormatDateTime(FormatSettings::global().LongTimeFormat, QDateTime(QDate(2000, 1, 1), v.toTime()));
    case FieldType::Boolean:
        // Booleans give "True" or "False", which convert reads back case-insensitively.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

void Field::SetAsString(const QString &v)
{
    if (m_kind == FieldKind::Lookup) {
        // For a lookup field, empty text stores null.
        writeValue(v.isEmpty() ? QVariant() : QVariant(v));
        return;
    }
    // Blank text clears non-text fields. String, Memo and Blob keep it, so "  " stays as text.
    if (v.trimmed().isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo &&
        m_type != FieldType::Blob) {
        writeValue(QVariant());
        return;
    }
    writeValue(convert(v));
}

int Field::AsInteger() const
{
    const QVariant v = rawValue();
    // Null reads as 0, as it does in AsLargeInt and AsFloat.
    if (v.isNull())
        return 0;
    if (isIntegral(v) || v.typeId() == QMetaType::Bool)
        return v.toInt();
    if (isNumeric(v))
        return int(qRound64(v.toDouble()));
    bool ok = false;
    const int x = v.toString().trimmed().toInt(&ok);
    if (!ok)
        invalidValue(v.toString(), "integer");
    return x;
}

void Field::SetAsInteger(int v)
{
    // The value goes through convert, so on a String field 5 is stored as "5".
    Field::SetAsVariant(v);
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return 0;
    if (isIntegral(v) || v.typeId() == QMetaType::Bool)
        return v.toLongLong();
    if (isNumeric(v))
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 x = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        invalidValue(v.toString(), "integer");
    return x;
}

void Field::SetAsLargeInt(qint64 v)
{
    Field::SetAsVariant(v);
}

double Field::AsFloat() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return 0;
    if (isNumeric(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    double d = 0;
    if (!TextToFloat(v.toString(), d))
        invalidValue(v.toString(), "floating point");
    return d;
}

void Field::SetAsFloat(double v)
{
    Field::SetAsVariant(v);
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A time alone is set on a fixed base day.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    QDateTime dt;
    // Text that fails to parse is reported as a bad date.
    if (!TextToDateTime(v.toString(), dt))
        invalidValue(v.toString(), "date");
    return dt;
}

void Field::SetAsDateTime(const QDateTime &v)
{
    // An invalid date-time stores null instead of an invalid value.
    Field::SetAsVariant(v.isValid() ? QVariant(v) : QVariant());
}

void Field::SetAsDate(const QDate &d)
{
    Field::SetAsVariant(d.isValid() ? QVariant(d) : QVariant());
}

bool Field::AsBoolean() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool || isNumeric(v))
        return v.toDouble() != 0 || (v.typeId() == QMetaType::Bool && v.toBool());
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    invalidValue(t, "boolean");
}

void Field::SetAsBoolean(bool v)
{
    Field::SetAsVariant(v);
}

QByteArray Field::AsBytes() const
{
    const QVariant v = rawValue();
    // Values that are not bytes give the UTF-8 of their text, and null gives an empty array.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// ---------------------------------------------------------------- texts

QString Field::getText(bool display) const
{
    const QVariant v = rawValue();
    if (v.isNull()) {
        // A null Memo or Blob displays in lower case, while a non-null one displays in capitals.
        if (display && IsBlob())
            return m_type == FieldType::Memo ? QStringLiteral("(memo)") : QStringLiteral("(blob)");
        return QString();
    }
    // The edit text uses the edit format when one is set, and otherwise the display format.
    const QString fmt = (display || m_editFormat.isEmpty()) ? m_displayFormat : m_editFormat;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        // With a format, integers are formatted as floating-point values through FormatFloat.
        return fmt.isEmpty() ? QString::number(v.toLongLong()) : FormatFloat(fmt, v.toDouble());
    case FieldType::Float:
        return fmt.isEmpty() ? FloatToStr(v.toDouble()) : FormatFloat(fmt, v.toDouble());
    case FieldType::Date:
        // Dates never use the edit format: the edit text always takes the global short date
        // format.
        return FormatDateTime(display && !m_displayFormat.isEmpty() ? m_displayFormat
                                                                    : FormatSettings::global().ShortDateFormat,
                              v.toDate().startOfDay());
    case FieldType::DateTime:
        if (display && !m_displayFormat.isEmpty())
            return FormatDateTime(m_displayFormat, v.toDateTime());
        return dateTimeText(v.toDateTime());
    case FieldType::Time:
        return FormatDateTime(display && !m_displayFormat.isEmpty() ? m_displayFormat
                                                                    : FormatSettings::global().LongTimeFormat,
                              QDateTime(QDate(2000, 1, 1), v.toTime()));
    case FieldType::Memo:
    case FieldType::Blob:
        // The display text shows a placeholder, while the edit text shows the content.
        if (display)
            return m_type == FieldType::Memo ? QStringLiteral("(MEMO)") : QStringLiteral("(BLOB)");
        return AsString();
    default:
        return AsString();
    }
}

QString Field::DisplayText() const
{
    // A handler replaces the formatting entirely, and the flag tells it which text is wanted. The
    // const_cast lets a const getter pass the field to it.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, true);
        return t;
    }
    return getText(true);
}

QString Field::Text() const
{
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, false);
        return t;
    }
    return getText(false);
}

void Field::SetText(const QString &text)
{
    // A handler replaces the conversion entirely, so the value is written only if the handler
    // writes it.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

// ---------------------------------------------------------------- lookup

void Field::ClearLookupCache()
{
    m_lookupCache.clear();
}

QVariant Field::lookupValue() const
{
    // The result is null unless the lookup data set is open.
    if (!m_dataSet || !m_lookupDataSet || !m_lookupDataSet->Active())
        return QVariant();
    QVariantList keys;
    QString keyText;
    // Key fields are separated by ';'. Any null key gives a null result with no lookup.
    for (const QString &n : m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QVariant k = m_dataSet->FieldByName(n.trimmed()).AsVariant();
        if (k.isNull())
            return QVariant();
        keys << k;
        // The 0x1F separator keeps cache keys apart, so keys 1 and 23 give a different text from
        // keys 12 and 3.
        keyText += k.toString() + QLatin1Char('\x1f');
    }
    if (keys.isEmpty())
        return QVariant();
    // A change of generation in the lookup data set empties the cache before it is searched.
    if (m_lookupGeneration != m_lookupDataSet->Generation())
        m_lookupCache.clear();
    const auto it = m_lookupCache.constFind(keyText);
    if (it != m_lookupCache.constEnd())
        return *it;
    // A single key is passed bare, and several keys are passed as a list.
    QVariant v = m_lookupDataSet->Lookup(m_lookupKeyFields, keys.size() == 1 ? keys[0] : QVariant(keys),
                                         m_lookupResultField);
    // If conversion fails, the raw looked-up value is cached and returned.
    try {
        v = convert(v);
    } catch (const DataError &) {
    }
    m_lookupGeneration = m_lookupDataSet->Generation();
    m_lookupCache.insert(keyText, v);
    return v;
}

void Field::setLookupValue(const QVariant &v)
{
    if (!m_dataSet)
        return;
    std::vector<Field *> keys;
    for (const QString &n : m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.push_back(&m_dataSet->FieldByName(n.trimmed()));
    // Null, invalid or empty-string values clear every key field without a lookup.
    if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        for (Field *k : keys)
            k->Clear();
        return;
    }
    if (!m_lookupDataSet || !m_lookupDataSet->Active())
        throw DataError(QStringLiteral("Lookup dataset of field '%1' is not open").arg(DisplayName()));
    // A reverse lookup searches the result field for V and returns the key columns.
    const QVariant key = m_lookupDataSet->Lookup(m_lookupResultField, v, m_lookupKeyFields);
    // A value that is not found is refused with a user-facing message.
    if (key.isNull())
        throw DataError(QStringLiteral("'%1' non è tra i valori del campo '%2'.").arg(v.toString(), DisplayName()));
    if (keys.size() == 1) {
        keys[0]->SetAsVariant(key);
        return;
    }
    const QVariantList list = key.toList();
    // Several key fields take the list entries in order, and missing entries become null.
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->SetAsVariant(i < size_t(list.size()) ? list[qsizetype(i)] : QVariant());
}
