#pragma once
// A check box bound to a yes/no field (TIntBoolField or a boolean): checked
// for true, unchecked for false or null. A click starts editing where
// AutoEdit allows and writes the field at once.
#include <QCheckBox>

class DataSource;
class Field;
class FieldDataLink;

class DBCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;

protected:
    void nextCheckState() override;

private:
    void display();

    FieldDataLink *m_link;
};
