#pragma once
// The row of filter boxes under a grid's titles: one line edit per column,
// kept over its column as columns move, resize and scroll. Enter in a box
// asks for the filter to be applied. The texts outlive the boxes, which
// come and go as the data set re-opens.
#include <QStringList>
#include <QWidget>
#include <vector>

class QHeaderView;
class QLineEdit;

class GridFilterRow : public QWidget
{
    Q_OBJECT
public:
    explicit GridFilterRow(QHeaderView *header, QWidget *parent = nullptr);

    // One text per logical column.
    QStringList texts() const;
    QString text(int column) const;
    void setText(int column, const QString &text);
    void clearTexts();
    QLineEdit *editor(int column) const;
    // Matches the number of boxes to the header's columns and places them.
    void sync();

signals:
    // Enter in the filter box of COLUMN (logical).
    void applyRequested(int column);

protected:
    // Enter in a box is the box's own: a dialog's default button never sees it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // Removes the boxes the header no longer has columns for.
    void trim();

    QHeaderView *m_header;
    std::vector<QLineEdit *> m_edits;
    QStringList m_texts;
    bool m_trimPending = false;
};
