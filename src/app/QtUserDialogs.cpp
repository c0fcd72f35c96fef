/*
 * Implements UserDialogs with Qt's standard dialogs, each one parented to the active window.
 * message is ask with no default button. ask maps the program's button flags to QMessageBox
 * buttons through kButtons, and maps the result back the same way. input widens the text box so
 * the caption fits in the title bar. saveFile keeps the default suffix in step with the filter the
 * user chooses.
 */
#include "app/QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
// One row links each program button to its Qt counterpart. The table is read forwards to build the
// box and backwards to decode the result.
struct ButtonPair
{
    UserDialogs::Button ours;
    QMessageBox::StandardButton qt;
};
constexpr ButtonPair kButtons[] = {
    {UserDialogs::Ok, QMessageBox::Ok},         {UserDialogs::Cancel, QMessageBox::Cancel},
    {UserDialogs::Yes, QMessageBox::Yes},       {UserDialogs::No, QMessageBox::No},
    {UserDialogs::Abort, QMessageBox::Abort},   {UserDialogs::Retry, QMessageBox::Retry},
    {UserDialogs::Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon qtIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Error:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::None:
        break;
    }
    // None, and any value the switch does not list, gives a box with no icon.
    return QMessageBox::NoIcon;
}
} // namespace

int QtUserDialogs::InputBoxWidth(const QString &caption)
{
    // Title bars often use a bold face; the icon and the frame's buttons take about 150 pixels more.
    QFont title = QApplication::font();
    title.setBold(true);
    // For example, a caption 200 pixels wide in bold gives a least width of 350.
    return QFontMetrics(title).horizontalAdvance(caption) + 150;
}

UserDialogs::Button QtUserDialogs::message(const QString &caption, const QString &text, Icon icon, Buttons buttons)
{
    return ask(caption, text, icon, buttons, NoButton);
}

UserDialogs::Button QtUserDialogs::ask(const QString &caption, const QString &text, Icon icon, Buttons buttons,
                                       Button defaultButton)
{
    // No buttons are given here; they are set below from the BUTTONS flags.
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonPair &p : kButtons)
        if (buttons & p.ours)
            qtButtons |= p.qt;
    // An empty set becomes a single Ok, so the box always has a button to close it with.
    box.setStandardButtons(qtButtons ? qtButtons : QMessageBox::StandardButtons(QMessageBox::Ok));
    for (const ButtonPair &p : kButtons)
        if (p.ours == defaultButton && (buttons & p.ours))
            box.setDefaultButton(p.qt);
    const int result = box.exec();
    for (const ButtonPair &p : kButtons)
        if (result == p.qt)
            return p.ours;
    // A result that matches no row falls back to Cancel if it was offered, else No, else Ok. With
    // Yes|No shown, such a result gives No.
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

std::optional<QString> QtUserDialogs::input(const QString &caption, const QString &prompt, const QString &value)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    // The dialog's layout sizes it to its contents: the text box makes the room.
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setMinimumWidth(InputBoxWidth(caption));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QString QtUserDialogs::openFile(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtUserDialogs::saveFile(const QString &caption, const QString &fileName, const QString &filter,
                                const QString &defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(defaultSuffix);
        // A name typed without extension takes that of the chosen type ("*.gif" gives ".gif").
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString &f) {
            // For example, "Immagini (*.gif)" captures "gif". A filter without "(*.word)", such as
            // "Tutti (*)", brings back the suffix the caller gave.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)")).match(f);
            dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : defaultSuffix);
        });
    }
    // A cancelled dialog, or one with no selected file, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
