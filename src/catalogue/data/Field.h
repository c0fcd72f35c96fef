#pragma once
// One column accessor of a data set: reads and writes the current row's value
// in several forms, formats it for display and editing, and carries the
// column's presentation (label, width, formats, mask). Lookup fields take
// their value from another data set by key; calculated fields are filled by
// the data set's OnCalcFields.
#include "catalogue/data/EditMask.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;

enum class FieldType { Unknown, Integer, LargeInt, Float, String, Date, Time, DateTime, Boolean, Memo, Blob };
enum class FieldKind { Data, Lookup, Calculated };

class Field
{
public:
    Field(const QString &fieldName, FieldType type, int size = 0);
    virtual ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    // Identity and layout
    QString FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    FieldKind Kind() const { return m_kind; }
    void SetKind(FieldKind k) { m_kind = k; }
    bool IsBlob() const { return m_type == FieldType::Memo || m_type == FieldType::Blob; }
    DataSet *Owner() const { return m_dataSet; }
    // Position in the data set's field list.
    int Index() const { return m_index; }
    // Size in characters for strings, 0 otherwise.
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    // The underlying table and column, and the select-list expression for it
    // (e.g. "CLN.NOME" for cCOLLANA): what a server-side filter compares.
    QString OriginTable() const { return m_originTable; }
    QString OriginField() const { return m_originField; }
    QString OriginExpression() const { return m_originExpr; }

    // Presentation
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Characters a grid column shows; by default the size or a type width.
    int DisplayWidth() const;
    void SetDisplayWidth(int w);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f);
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &f) { m_editFormat = f; }
    QString EditMaskText() const { return m_mask.isEmpty() ? QString() : m_maskText; }
    const EditMask &Mask() const { return m_mask; }
    void SetEditMask(const QString &mask);

    // Value of the current row
    bool IsNull() const;
    void Clear();
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant &v) { SetAsVariant(v); }
    // The value the row had when it was read (null for a row being inserted).
    QVariant OldValue() const;
    virtual QVariant AsVariant() const;
    virtual void SetAsVariant(const QVariant &v);
    virtual QString AsString() const;
    virtual void SetAsString(const QString &v);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int v);
    virtual qint64 AsLargeInt() const;
    virtual void SetAsLargeInt(qint64 v);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double v);
    virtual QDateTime AsDateTime() const;
    virtual void SetAsDateTime(const QDateTime &v);
    QDate AsDate() const { return AsDateTime().date(); }
    void SetAsDate(const QDate &d);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool v);
    QByteArray AsBytes() const;

    // Browse text (DisplayFormat) and editing text (EditFormat); both go through OnGetText.
    QString DisplayText() const;
    QString Text() const;
    // Sets the value from an edited text, through OnSetText when set.
    void SetText(const QString &text);

    // Events
    std::function<void(Field &, QString &text, bool displayText)> OnGetText;
    std::function<void(Field &, const QString &text)> OnSetText;
    std::function<void(Field &)> OnChange;
    std::function<void(Field &)> OnValidate;

    // Lookup definition (Kind() == Lookup)
    DataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(DataSet *ds) { m_lookupDataSet = ds; }
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }
    // Forgets the looked-up values (they are also dropped whenever the lookup data set changes).
    void ClearLookupCache();

protected:
    // The value as stored in the row (no events), and writing it through the
    // data set (state checks, OnValidate, OnChange, notifications).
    QVariant rawValue() const;
    void writeValue(const QVariant &v);
    // Classic GetText: DISPLAY selects the display or the edit format.
    virtual QString getText(bool display) const;
    // Converts V to this field's type; throws DataError when it cannot.
    QVariant convert(const QVariant &v) const;
    // Tells bound controls to redisplay (a change of how values are shown).
    void layoutChanged();
    // Width from the field's own content (no redisplay: the caller notifies).
    void setDefaultDisplayWidth(int w) { m_displayWidth = w; }
    [[noreturn]] void invalidValue(const QString &text, const char *what) const;

private:
    friend class DataSet;
    QVariant lookupValue() const;
    void setLookupValue(const QVariant &v);

    QString m_name;
    FieldType m_type;
    FieldKind m_kind = FieldKind::Data;
    int m_size;
    DataSet *m_dataSet = nullptr;
    int m_index = -1;
    int m_column = -1; // slot in the row buffer (data fields) or the calculated buffer
    QString m_originTable, m_originField, m_originExpr;
    QString m_label;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_autoCreated = false;
    int m_tag = 0;
    int m_displayWidth = -1;
    int m_alignment = -1;
    QString m_displayFormat, m_editFormat, m_maskText;
    EditMask m_mask;

    DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
    mutable QHash<QString, QVariant> m_lookupCache;
    mutable unsigned m_lookupGeneration = 0;
};
