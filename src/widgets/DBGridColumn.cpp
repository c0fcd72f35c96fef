/*
 * Builds a grid column from a field name, optional title and width.
 */
#include "widgets/DBGridColumn.h"

DBGridColumn::DBGridColumn(const QString &fieldName, const QString &title, int width)
    : FieldName(fieldName), Title(title), Width(width)
{}
