#pragma once
// A line edit bound to a field: the display text while browsing, the edit
// text (through the field's edit mask) while it can be edited; typing starts
// editing where AutoEdit allows; the text goes back to the field before a
// post, on Enter and when the focus leaves. Esc restores the field's text.
#include <QLineEdit>

class DataSource;
class EditMask;
class Field;
class FieldDataLink;

class DBEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit DBEdit(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;
    // Read-only by choice, whatever the data set allows.
    bool ReadOnlyControl() const { return m_readOnly; }
    void SetReadOnlyControl(bool on);
    // True when the text differs from the field and has not been written yet.
    bool Modified() const { return m_modified; }

    // Writes the edited text to the field (conversion errors are thrown).
    void UpdateRecord();
    // Shows the field's value again, dropping the edit.
    void Reset();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void display();
    void updateReadOnly();
    void onTextEdited();
    bool editText() const; // show the edit form of the value

    FieldDataLink *m_link;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_displaying = false;
    QString m_qtMask;
};

// The Qt input mask for an edit mask of the form "99/99/9999;1; ".
QString qtInputMask(const EditMask &mask);
