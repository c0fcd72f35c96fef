#include "EditorControls.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBLookupComboBox.h"
#include "DBMemo.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace EditorControls {

DBEdit *edit(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *e = new DBEdit(parent);
    e->setObjectName(name);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

DBMemo *memo(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *m = new DBMemo(parent);
    m->setObjectName(name);
    m->SetDataSource(source);
    m->SetDataField(field);
    m->setMaximumHeight(60);
    return m;
}

DBComboBox *combo(QWidget *parent, const QString &name, DataSource *source, const QString &field)
{
    auto *c = new DBComboBox(parent);
    c->setObjectName(name);
    c->SetDataSource(source);
    c->SetDataField(field);
    return c;
}

DBCheckBox *check(QWidget *parent, const QString &name, DataSource *source, const QString &field, const QString &text)
{
    auto *c = new DBCheckBox(parent);
    c->setObjectName(name);
    c->setText(text);
    c->SetDataSource(source);
    c->SetDataField(field);
    return c;
}

DBLookupComboBox *lookup(QWidget *parent, const QString &name, DataSource *source, const QString &lookupField)
{
    auto *l = new DBLookupComboBox(parent);
    l->setObjectName(name);
    l->SetDataSource(source);
    l->SetDataField(lookupField);
    return l;
}

DBLookupComboBox *lookupList(QWidget *parent, const QString &name, DataSource *source, const QString &keyField,
                             DataSource *list)
{
    auto *l = new DBLookupComboBox(parent);
    l->setObjectName(name);
    l->SetListSource(list);
    l->SetKeyField(QStringLiteral("ID"));
    l->SetListField(QStringLiteral("NOME"));
    l->SetDataSource(source);
    l->SetDataField(keyField);
    return l;
}

QToolButton *button(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

void place(QGridLayout *grid, int row, int col, const QString &caption, QWidget *widget, int span)
{
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, grid->parentWidget());
        label->setBuddy(widget);
        grid->addWidget(label, row, col);
    }
    grid->addWidget(widget, row, col + 1, 1, span);
}

} // namespace EditorControls
