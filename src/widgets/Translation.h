#pragma once
// Replaces the texts and hints of a window's controls from the language file
// (LANGUAGE + ".ini" beside the settings file, section [Traslated]) and
// records the texts it has no translation for in [Untraslated].
#include <QString>

class QWidget;

void TranslateWindow(QWidget *w, const QString &language);
