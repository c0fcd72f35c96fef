#pragma once
// A secondary window whose minimise command minimises the whole program
// instead of this window alone.
#include <QDialog>

class TMiniForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMiniForm(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *e) override;
};
