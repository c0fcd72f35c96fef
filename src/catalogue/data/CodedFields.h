#pragma once
// Integer columns read and written as display texts: TListField maps codes
// to an ordered list of texts, TIntBoolField holds a yes/no value as 0 or 1.
#include "catalogue/data/Field.h"

#include <QStringList>
#include <functional>
#include <vector>

class TListField : public Field
{
public:
    enum TValueKind { vkIndex, vkObject };

    explicit TListField(const QString &fieldName);

    QStringList DisplayValues() const { return m_values; }
    // Changing the list makes bound controls redisplay.
    void SetDisplayValues(const QStringList &values);
    // Object mode: each text carries the code it stands for.
    void SetDisplayValues(const QStringList &values, const std::vector<int> &codes);
    std::vector<int> DisplayCodes() const { return m_codes; }
    bool ZeroBased() const { return m_zeroBased; }
    void SetZeroBased(bool v) { m_zeroBased = v; }
    TValueKind ValueKind() const { return m_valueKind; }
    void SetValueKind(TValueKind k) { m_valueKind = k; }
    QString ErrorValue() const { return m_errorValue; }
    void SetErrorValue(const QString &v) { m_errorValue = v; }

    // Text for a code that matches no entry (starts as the code in decimal).
    std::function<void(Field &, QString &text)> OnGetError;
    // Code for a text that matches no entry (starts as the text read as an integer, else 0).
    std::function<void(Field &, int &value)> OnSetError;

    QString AsString() const override;
    void SetAsString(const QString &v) override;
    void SetAsVariant(const QVariant &v) override;

protected:
    QString getText(bool display) const override;

private:
    void updateWidth();

    QStringList m_values;
    std::vector<int> m_codes;
    bool m_zeroBased = true;
    TValueKind m_valueKind = vkIndex;
    QString m_errorValue;
};

class TIntBoolField : public Field
{
public:
    explicit TIntBoolField(const QString &fieldName);

    // The false text, ";", the true text.
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString &values);
    QString FalseText() const { return m_false; }
    QString TrueText() const { return m_true; }

    QVariant AsVariant() const override;
    void SetAsVariant(const QVariant &v) override;
    QString AsString() const override;
    void SetAsString(const QString &v) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool v) override;

protected:
    QString getText(bool display) const override;

private:
    QString m_displayValues = QStringLiteral("Falso;Vero");
    QString m_false = QStringLiteral("Falso");
    QString m_true = QStringLiteral("Vero");
};
