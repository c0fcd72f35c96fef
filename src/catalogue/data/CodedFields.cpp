/*
 * Implements two Field subclasses over integer columns whose values are shown and entered as text.
 * TListField turns a stored code into text either by position in m_values (index mode, zero- or
 * one-based) or by searching the parallel m_codes vector (object mode). It maps text back by a
 * case-insensitive search, and sends values that match nothing to OnGetError and OnSetError, or to
 * m_errorValue and a DataError. TIntBoolField stores 0 or 1 and shows the false or true half of a
 * "false;true" string, accepting several fixed word pairs on input. Both read and write through
 * rawValue and writeValue, and call layoutChanged when their texts change.
 */
#include "catalogue/data/CodedFields.h"

#include "catalogue/data/DataError.h"

namespace {

// The integer kinds the coded fields take as codes: 8, 16 and 32 bits.
bool isSmallIntegral(const QVariant &v)
{
    // 64-bit and floating kinds are left out, so SetAsVariant sends them down the text or boolean
    // paths instead.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- TListField

TListField::TListField(const QString &fieldName) : Field(fieldName, FieldType::Integer) {}

void TListField::SetDisplayValues(const QStringList &values)
{
    m_values = values;
    // Index mode needs no codes; with m_codes empty, an object-mode lookup finds nothing until
    // codes are set.
    m_codes.clear();
    updateWidth();
    layoutChanged();
}

void TListField::SetDisplayValues(const QStringList &values, const std::vector<int> &codes)
{
    m_values = values;
    m_codes = codes;
    // Codes are padded with 0 or cut to the text count, e.g. three texts with codes {4, 9} give
    // {4, 9, 0}.
    m_codes.resize(size_t(values.size()), 0);
    updateWidth();
    layoutChanged();
}

void TListField::updateWidth()
{
    // The default display width is the longest text in characters, e.g. {"No", "Forse"} gives 5.
    int w = 0;
    for (const QString &s : m_values)
        w = std::max(w, int(s.size()));
    setDefaultDisplayWidth(w);
}

QString TListField::AsString() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return QString();
    // A non-null value that is not numeric reads as code 0 through toInt.
    const int code = v.toInt();
    const int n = int(m_values.size());
    if (m_valueKind == vkIndex) {
        if (m_zeroBased && code >= 0 && code < n)
            return m_values[code];
        if (!m_zeroBased && code >= 1 && code <= n)
            return m_values[code - 1];
        // One-based lists also show code 0 as the first text: with values {A, B}, codes 0 and 1
        // give A, 2 gives B, and 3 falls through to the error path.
        if (!m_zeroBased && code == 0 && n > 0)
            return m_values[0];
    } else {
        // The first text whose code matches wins; a later duplicate code is never reached.
        for (int i = 0; i < n && size_t(i) < m_codes.size(); ++i)
            if (m_codes[size_t(i)] == code)
                return m_values[i];
    }
    // The hook starts from the code in decimal and may replace the text; the field is passed
    // non-const so the hook can act on it.
    if (OnGetError) {
        QString text = QString::number(code);
        OnGetError(const_cast<TListField &>(*this), text);
        return text;
    }
    return m_errorValue;
}

QString TListField::getText(bool) const
{
    return AsString();
}

void TListField::SetAsString(const QString &v)
{
    // Empty text writes null when ZeroBased is set and 0 otherwise, whatever the value kind.
    if (v.isEmpty()) {
        writeValue(m_zeroBased ? QVariant() : QVariant(0));
        return;
    }
    // The first case-insensitive match wins; index mode writes the position, e.g. the second text
    // gives 1, or 2 when not zero-based.
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values[i].compare(v, Qt::CaseInsensitive) != 0)
            continue;
        if (m_valueKind == vkObject)
            writeValue(size_t(i) < m_codes.size() ? m_codes[size_t(i)] : 0);
        else
            writeValue(m_zeroBased ? i : i + 1);
        return;
    }
    // Unmatched text: the hook gets the text read as an integer, or 0 if it is not one, may change
    // it, and that value is written.
    if (OnSetError) {
        bool ok = false;
        int value = v.toInt(&ok);
        if (!ok)
            value = 0;
        OnSetError(*this, value);
        writeValue(value);
        return;
    }
    throw DataError(QStringLiteral("'%1' is not a in the list of values for field '%2'").arg(v, DisplayName()));
}

void TListField::SetAsVariant(const QVariant &v)
{
    if (isSmallIntegral(v))
        SetAsInteger(v.toInt());
    else
        SetAsString(v.toString());
}

// ---------------------------------------------------------------- TIntBoolField

TIntBoolField::TIntBoolField(const QString &fieldName) : Field(fieldName, FieldType::Integer)
{
    // Five characters fit the default "Falso" text.
    setDefaultDisplayWidth(5);
}

void TIntBoolField::SetDisplayValues(const QString &values)
{
    // An unchanged text returns early, avoiding a needless layoutChanged.
    if (values == m_displayValues)
        return;
    m_displayValues = values;
    if (values.isEmpty()) {
        m_false = QStringLiteral("Falso");
        m_true = QStringLiteral("Vero");
    } else {
        // Split at the first ';': "No;Si;x" gives false "No" and true "Si;x"; the true text is
        // capped at 255 characters, and without a separator the true text is empty.
        const qsizetype sep = values.indexOf(QLatin1Char(';'));
        if (sep < 0) {
            m_false = values;
            m_true.clear();
        } else {
            m_false = values.left(sep);
            m_true = values.mid(sep + 1).left(255);
        }
    }
    setDefaultDisplayWidth(int(std::max(m_false.size(), m_true.size())));
    layoutChanged();
}

QVariant TIntBoolField::AsVariant() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return QVariant();
    // Any nonzero integer reads as true, e.g. a stored 2.
    return v.toInt() != 0;
}

bool TIntBoolField::AsBoolean() const
{
    const QVariant v = rawValue();
    return !v.isNull() && v.toInt() != 0;
}

void TIntBoolField::SetAsBoolean(bool v)
{
    writeValue(v ? 1 : 0);
}

QString TIntBoolField::AsString() const
{
    const QVariant v = rawValue();
    if (v.isNull())
        return QString();
    return v.toInt() == 0 ? m_false : m_true;
}

QString TIntBoolField::getText(bool) const
{
    return AsString();
}

void TIntBoolField::SetAsString(const QString &v)
{
    // With an empty false text, empty input means false; otherwise it gives null when a true text
    // is set, and true when only the false text is set.
    if (v.isEmpty()) {
        if (m_false.isEmpty())
            writeValue(0);
        else if (!m_true.isEmpty())
            writeValue(QVariant());
        else
            writeValue(1);
        return;
    }
    // The field's own pair is tried first, then the fixed pairs, each case-insensitively and false
    // before true; empty entries never match.
    const QString pairs[][2] = {{m_false, m_true},
                                {QStringLiteral("False"), QStringLiteral("True")},
                                {QStringLiteral("Falso"), QStringLiteral("Vero")},
                                {QStringLiteral("No"), QStringLiteral("Si")},
                                {QStringLiteral("0"), QStringLiteral("1")}};
    for (const auto &p : pairs) {
        if (!p[0].isEmpty() && p[0].compare(v, Qt::CaseInsensitive) == 0) {
            writeValue(0);
            return;
        }
        if (!p[1].isEmpty() && p[1].compare(v, Qt::CaseInsensitive) == 0) {
            writeValue(1);
            return;
        }
    }
    throw DataError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(v, DisplayName()));
}

void TIntBoolField::SetAsVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        Clear();
        return;
    }
    if (isSmallIntegral(v)) {
        SetAsInteger(v.toInt());
        return;
    }
    if (v.typeId() == QMetaType::Bool) {
        SetAsBoolean(v.toBool());
        return;
    }
    // Byte arrays are read as Latin-1 text and matched like any string.
    if (v.typeId() == QMetaType::QByteArray) { // an 8-bit string
        SetAsString(QString::fromLatin1(v.toByteArray()));
        return;
    }
    // Anything else must convert to a boolean: numbers, and the texts "true", "false" or a number.
    bool result = false;
    bool ok = false;
    // Wide integers and floats are true when nonzero; a string is trimmed and matched against true
    // and false, else parsed as a number, e.g. " 0.5 " gives true while "abc" throws.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        result = v.toDouble() != 0;
        ok = true;
        break;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            result = ok = true;
        } else if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            ok = true;
        } else {
            const double d = s.toDouble(&ok);
            result = ok && d != 0;
        }
        break;
    }
    default:
        break;
    }
    if (!ok)
        throw DataError(QStringLiteral("Invalid value for field '%1'").arg(DisplayName()));
    SetAsBoolean(result);
}
