#pragma once
// The "Manuale" page: a few read-only hints on the filters and the imports.
#include <QPlainTextEdit>

class TManualPage : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TManualPage(QWidget *parent = nullptr);

    static QStringList Lines();
};
