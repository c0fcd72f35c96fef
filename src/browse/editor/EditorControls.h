#pragma once
// Builders for the editor's bound controls: each named, bound to a field of a
// data source and placed in a grid layout with its caption.
#include <QString>

class DataSource;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class QGridLayout;
class QToolButton;
class QWidget;

namespace EditorControls {

DBEdit *edit(QWidget *parent, const QString &name, DataSource *source, const QString &field);
DBMemo *memo(QWidget *parent, const QString &name, DataSource *source, const QString &field);
DBComboBox *combo(QWidget *parent, const QString &name, DataSource *source, const QString &field);
DBCheckBox *check(QWidget *parent, const QString &name, DataSource *source, const QString &field, const QString &text);
// Bound to a lookup field of the item (cEditore, ...), which gives the list.
DBLookupComboBox *lookup(QWidget *parent, const QString &name, DataSource *source, const QString &lookupField);
// Bound to a key field with an explicit list (ID and NOME of LIST).
DBLookupComboBox *lookupList(QWidget *parent, const QString &name, DataSource *source, const QString &keyField,
                             DataSource *list);
// CAPTION in column COL of ROW, WIDGET beside it spanning SPAN columns.
void place(QGridLayout *grid, int row, int col, const QString &caption, QWidget *widget, int span = 1);

} // namespace EditorControls
