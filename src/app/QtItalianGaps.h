#pragma once
// Italian for the few texts of Qt's file dialogs that Qt's own Italian
// translation lacks (the file kinds shown in the "Tipo" column: "Folder",
// "Drive", "%1 File"), installed beside it.
#include <QTranslator>

class QtItalianGaps : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};
