#pragma once
#include <QString>

class QToolButton;
class QWidget;

// A tool button with its object name (the key of its translation and of the
// tests), caption and hint; no hint when HINT is empty.
QToolButton *NamedToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint = {});
