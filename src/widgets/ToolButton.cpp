/*
 * Makes a tool button with its object name, caption and, when given, tooltip; the parent owns it.
 */
#include "widgets/ToolButton.h"

#include <QToolButton>

QToolButton *NamedToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}
