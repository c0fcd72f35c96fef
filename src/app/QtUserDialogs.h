#pragma once
// The real dialogs: QMessageBox, QInputDialog and QFileDialog over the active window.
#include "core/Seams.h"

class QtUserDialogs : public UserDialogs
{
public:
    Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons = Ok) override;
    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons, Button defaultButton) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &fileName, const QString &filter,
                     const QString &defaultSuffix = {}) override;

    // The least width of an input box whose title bar shows CAPTION whole.
    static int InputBoxWidth(const QString &caption);
};
