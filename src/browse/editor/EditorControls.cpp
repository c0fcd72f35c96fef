/*
 * Creates the editor's data-bound controls. Each builder makes a named widget, binds it to a field
 * of a data source and applies the settings of its kind. place adds the control to a grid beside
 * an optional caption label that has the control as its buddy. lookupList gives the combo its
 * list, key and display fields before it binds it.
 */
#include "browse/editor/EditorControls.h"

#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace EditorControls {

namespace {

// A named control of kind T bound to FIELD of SOURCE.
template <typename T> T *bound(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *c = new T(parent);
    c->setObjectName(name);
    c->SetDataSource(source);
    c->SetDataField(field);
    return c;
}

} // namespace

DBEdit *edit(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    return bound<DBEdit>(parent, name, source, field);
}

DBMemo *memo(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *m = bound<DBMemo>(parent, name, source, field);
    // A memo grows no taller than 60 pixels, so it stays a few lines high inside the form grid.
    m->setMaximumHeight(60);
    // Tab moves on through the form, as in the edit boxes.
    m->setTabChangesFocus(true);
    return m;
}

DBComboBox *combo(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    return bound<DBComboBox>(parent, name, source, field);
}

DBCheckBox *check(QWidget *parent, const QString &name, DataSource *source, const QString &field, const QString &text)
{
    auto *c = bound<DBCheckBox>(parent, name, source, field);
    c->setText(text);
    return c;
}

DBLookupComboBox *lookup(QWidget *parent, const QString &name, DataSource *source, const QString &lookupField)
{
    return bound<DBLookupComboBox>(parent, name, source, lookupField);
}

DBLookupComboBox *lookupList(QWidget *parent, const QString &name, DataSource *source, const QString &keyField,
                             DataSource *list)
{
    auto *l = new DBLookupComboBox(parent);
    l->setObjectName(name);
    // The list comes before the binding, so the first key shown finds its name.
    l->SetListSource(list);
    l->SetKeyField(QStringLiteral("ID"));
    l->SetListField(QStringLiteral("NOME"));
    l->SetDataSource(source);
    l->SetDataField(keyField);
    return l;
}

void place(QGridLayout *grid, int row, int col, const QString &caption, QWidget *widget, int span)
{
    // An empty caption adds no label, but the widget still goes in COL + 1 and leaves COL empty.
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, grid->parentWidget());
        // As buddy, the label passes its mnemonic, if the caption has one, on to the widget.
        label->setBuddy(widget);
        grid->addWidget(label, row, col);
    }
    // The widget is one row high and SPAN columns wide from COL + 1; with col 0 and span 3 it
    // fills columns 1-3.
    grid->addWidget(widget, row, col + 1, 1, span);
}

} // namespace EditorControls
