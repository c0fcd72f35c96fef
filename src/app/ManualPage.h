#pragma once
// The "Manuale" page: a few read-only hints on the filters and the imports.
#include <QPlainTextEdit>

class ManualPage : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ManualPage(QWidget *parent = nullptr);

    static QStringList Lines();
};
