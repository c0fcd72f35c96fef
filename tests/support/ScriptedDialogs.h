#pragma once
// Dialogs for tests: records what the program showed and answers from queues.
#include "core/Seams.h"

#include <QList>

#include <deque>

class ScriptedDialogs : public UserDialogs
{
public:
    enum class Kind { Message, Input, OpenFile, SaveFile };
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text; // the message, the input prompt, or the file dialog's filter
        Icon icon = Icon::None;
        Buttons buttons = NoButton;
        Button defaultButton = NoButton; // given through ask()
        QString path;                    // where a file dialog starts
        QString suffix;                  // a save dialog's default extension
    };

    // Answers, used in order. Without a queued answer a message box returns
    // Ok (or its first button), an input box and file dialogs are cancelled.
    void queueButton(Button answer) { m_buttons.push_back(answer); }
    void queueInput(const std::optional<QString> &answer)
    {
        m_inputs.push_back({answer.has_value(), answer.value_or(QString())});
    }
    void queueFile(const QString &path) { m_files.push_back(path); }

    const QList<Shown> &shown() const { return m_shown; }
    // Captions and texts of the message boxes, "caption|text" each.
    QStringList messages() const;
    void clear();
    // Queued answers not used yet.
    int pending() const { return int(m_buttons.size() + m_inputs.size() + m_files.size()); }

    Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons = Ok) override;
    // Without a queued answer: the default button, as Enter would give.
    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons, Button defaultButton) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &fileName, const QString &filter,
                     const QString &defaultSuffix = {}) override;

private:
    QString nextFile();

    QList<Shown> m_shown;
    std::deque<Button> m_buttons;
    struct Answer
    {
        bool given;
        QString text;
    };
    std::deque<Answer> m_inputs;
    std::deque<QString> m_files;
};
