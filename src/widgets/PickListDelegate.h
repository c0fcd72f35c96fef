#pragma once
// Edits the cells of columns with a pick list through an editable drop-down.
#include <QStyledItemDelegate>

class DataSetModel;

class PickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PickListDelegate(DataSetModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    DataSetModel *m_model;
};
