/*
 * Wraps a name and a QVariant value, with typed getters and setters that convert through QVariant.
 */
#pragma once
// A named statement parameter (:Name) or stored-procedure argument.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class Param
{
public:
    explicit Param(const QString &name = QString()) : m_name(name) {}

    QString Name() const { return m_name; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    Param &operator=(const QVariant &v)
    {
        m_value = v;
        return *this;
    }
    bool IsNull() const { return m_value.isNull(); }
    // Clear leaves an invalid QVariant, which IsNull reports as null.
    void Clear() { m_value = QVariant(); }

    // The getters follow QVariant's conversion rules: a null or non-numeric value reads as 0, and
    // a null value reads as an empty string.
    int AsInteger() const { return m_value.toInt(); }
    void SetAsInteger(int v) { m_value = v; }
    qint64 AsLargeInt() const { return m_value.toLongLong(); }
    void SetAsLargeInt(qint64 v) { m_value = v; }
    double AsFloat() const { return m_value.toDouble(); }
    void SetAsFloat(double v) { m_value = v; }
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString &v) { m_value = v; }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }
    void SetAsDateTime(const QDateTime &v) { m_value = v; }
    void SetAsDate(const QDate &v) { m_value = v; }

private:
    QString m_name;
    QVariant m_value;
};
