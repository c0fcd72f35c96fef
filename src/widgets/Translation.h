#pragma once
// Replaces the texts and hints of a window's controls from the language file
// (LANGUAGE + ".ini" beside the settings file, section [Traslated]) and
// records the texts it has no translation for in [Untraslated].
#include <QObject>
#include <QString>

class QWidget;

// Every captioned control (labels, buttons, check boxes, group boxes, tab
// pages, menu commands) has a key: the window's name, "_" and the control's
// name; an unnamed control gets one made of its surroundings.
void TranslateWindow(QWidget *w, const QString &language);

// Translates the program's windows that exist now and, as long as it lives,
// every other one at its first showing (windows made on first use).
class WindowTranslator : public QObject
{
public:
    explicit WindowTranslator(const QString &language, QObject *parent = nullptr);
    ~WindowTranslator() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void translateOnce(QWidget *w);

    QString m_language;
};
