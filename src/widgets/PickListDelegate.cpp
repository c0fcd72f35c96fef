/*
 * Gives each cell whose DataSetModel column has a non-empty PickList an editable combo box filled
 * with that list; other cells get the standard editors. On both paths the model is written only
 * when the edited text differs from the cell's EditRole text.
 */
#include "widgets/PickListDelegate.h"

#include "widgets/DataSetModel.h"

#include <QComboBox>
#include <QMetaProperty>

PickListDelegate::PickListDelegate(DataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model)
{}

QWidget *PickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto &cols = m_model->columns();
    // Columns out of the model's range also fall back to the default editor.
    if (index.column() < 0 || size_t(index.column()) >= cols.size() || cols[size_t(index.column())].PickList.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(cols[size_t(index.column())].PickList);
    return box;
}

void PickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        // findText ignores case; when the text is not in the list the index is -1, and setEditText
        // still shows the cell's text, so values outside the list are kept.
        box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
        box->setEditText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // Text typed in the box is written as typed, even if it is not one of the list's entries.
        if (box->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    // Leaving a cell unchanged must not put the row into edit state.
    const QByteArray prop = editor->metaObject()->userProperty().name();
    // The editor's user property, such as a line edit's text, is compared as text; an editor
    // without one always writes.
    if (!prop.isEmpty() && editor->property(prop.constData()).toString() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}
