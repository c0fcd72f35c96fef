#pragma once
// A dialog that comes back where the user left it: position and size from
// the settings file at its first showing, saved whenever it closes.
#include <QDialog>

class PlacedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;

private:
    bool m_placed = false;
};
