#pragma once
// A dialog that comes back where the user left it: position and size from
// the settings file at its first showing, saved whenever it closes.
#include <QDialog>

class PlacedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Off: only the position is restored and saved; the size stays as designed.
    void SetRemembersSize(bool on) { m_size = on; }

protected:
    // Two panes side by side over a row of buttons: LEADING on the left, TRAILING on the right.
    void layOutPanes(QWidget *left, QWidget *right, const QList<QWidget *> &leading, const QList<QWidget *> &trailing);
    void showEvent(QShowEvent *e) override;
    void done(int result) override;

private:
    bool m_placed = false;
    bool m_size = true;
};
