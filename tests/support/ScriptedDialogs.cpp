/*
 * Test double for the program's dialogs. Every call appends a Shown record to m_shown, then takes
 * its answer from the front of the matching queue: buttons, inputs or files. Queued answers are
 * therefore used strictly in call order, one queue per kind of dialog. When the queue is empty,
 * the call returns a fixed fallback answer and does not block. messages() narrows the record to
 * message boxes, and clear() empties the record and every queue at once.
 */
#include "ScriptedDialogs.h"

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == Kind::Message)
            out << s.caption + QLatin1Char('|') + s.text;
    return out;
}

// Unused queued answers are dropped as well, so pending() is 0 afterwards.
void ScriptedDialogs::clear()
{
    m_shown.clear();
    m_buttons.clear();
    m_inputs.clear();
    m_files.clear();
}

UserDialogs::Button ScriptedDialogs::message(const QString &caption, const QString &text, Icon icon, Buttons buttons)
{
    m_shown << Shown{Kind::Message, caption, text, icon, buttons};
    // A queued button is returned even when it is not among the buttons offered.
    if (!m_buttons.empty()) {
        const Button answer = m_buttons.front();
        m_buttons.pop_front();
        return answer;
    }
    // Fallback: Ok if it is offered. Otherwise the lowest single-bit flag up to Ignore that is set
    // in buttons. If none of those bits is set, Ok anyway.
    if (buttons & Ok)
        return Ok;
    // b takes the values 1, 2, 4, 8 and so on, and the loop stops once b passes Ignore.
    for (int b = 1; b <= Ignore; b <<= 1)
        if (buttons & b)
            return Button(b);
    return Ok;
}

UserDialogs::Button ScriptedDialogs::ask(const QString &caption, const QString &text, Icon icon, Buttons buttons,
                                         Button defaultButton)
{
    // A queued button always wins over the default. Only with an empty button queue and a real
    // default does ask() skip message() and answer with the default.
    if (m_buttons.empty() && defaultButton != NoButton) {
        m_shown << Shown{Kind::Message, caption, text, icon, buttons, defaultButton};
        return defaultButton;
    }
    const Button answer = message(caption, text, icon, buttons);
    // message() has just appended this call's record, so last() is the record to mark with the
    // default.
    m_shown.last().defaultButton = defaultButton;
    return answer;
}

std::optional<QString> ScriptedDialogs::input(const QString &caption, const QString &prompt, const QString &)
{
    // The prompt goes into text. The initial value, the third parameter, is not recorded.
    m_shown << Shown{Kind::Input, caption, prompt};
    if (m_inputs.empty())
        return std::nullopt;
    const Answer answer = m_inputs.front();
    m_inputs.pop_front();
    // queueInput(std::nullopt) stores given = false, which cancels just as an empty queue does.
    if (!answer.given)
        return std::nullopt;
    return answer.text;
}

QString ScriptedDialogs::openFile(const QString &caption, const QString &folder, const QString &filter)
{
    // For file dialogs, text holds the filter and path holds the starting folder.
    m_shown << Shown{Kind::OpenFile, caption, filter, Icon::None, NoButton, NoButton, folder};
    return nextFile();
}

QString ScriptedDialogs::saveFile(const QString &caption, const QString &fileName, const QString &filter,
                                  const QString &defaultSuffix)
{
    m_shown << Shown{Kind::SaveFile, caption, filter, Icon::None, NoButton, NoButton, fileName, defaultSuffix};
    return nextFile();
}

// An empty QString stands for a cancelled file dialog.
QString ScriptedDialogs::nextFile()
{
    if (m_files.empty())
        return {};
    const QString answer = m_files.front();
    m_files.pop_front();
    return answer;
}
