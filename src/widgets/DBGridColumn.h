#pragma once
// One column of a DBGrid: the field it shows and how.
#include <QString>
#include <QStringList>
#include <Qt>

class DBGridColumn
{
public:
    DBGridColumn() = default;
    explicit DBGridColumn(const QString &fieldName, const QString &title = {}, int width = -1);

    QString FieldName;
    // Empty shows the field's display label.
    QString Title;
    // Pixels; -1 takes a width from the field's display width.
    int Width = -1;
    bool Visible = true;
    // Empty takes the field's alignment.
    Qt::Alignment Alignment;
    bool ReadOnly = false;
    // Texts offered by a drop-down in the cell; also what a coded column's filter text is looked up in.
    QStringList PickList;
    // A title click sorting in the database orders by these expressions (each
    // made descending as the click asks) instead of the column's position.
    QStringList SortExpressions;
};
