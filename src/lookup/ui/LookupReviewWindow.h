#pragma once
// The review of what the book sources found for the item being edited: one
// row per field with the item's value, the found value and its source, and a
// tick; "Applica" writes the ticked fields into the item, which stays in edit.
#include "lookup/ItemProposal.h"

#include <QDialog>

class ItemFiller;
class QLabel;
class QPushButton;
class QTableWidget;

class LookupReviewWindow : public QDialog
{
    Q_OBJECT
public:
    LookupReviewWindow(const QString &isbn13, const QList<ProposedField> &rows, const QStringList &failures,
                       QWidget *parent = nullptr);

    // The rows with the ticks as the user left them.
    QList<ProposedField> Rows() const;

    // Asks the sources of the settings for ISBNTEXT and, when something was
    // found, shows the window over PARENT and writes what the user ticked
    // through FILLER. Messages go through the program's dialogs.
    static void Run(ItemFiller &filler, const QString &isbnText, QWidget *parent);

private:
    QList<ProposedField> m_rows;
    QTableWidget *m_table = nullptr;
    QLabel *m_failures = nullptr;
    QPushButton *m_apply = nullptr;
};
