/*
 * Filters wheel events while the main window is the active window. A wheel over the visible image
 * scroller moves that scroller's vertical bar and is consumed. A wheel that reached a control
 * other than the one under the pointer is copied, sent to that control and consumed. m_forwarding
 * is set around the resend, so the copy passing through the filter is left to normal delivery.
 */
#include "app/WheelRouter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

WheelRouter::WheelRouter(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    // With WidgetAt set to null, no wheel is resent, but the scroller case still applies.
    WidgetAt = [](const QPoint &p) { return QApplication::widgetAt(p); };
}

bool WheelRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || m_forwarding || QApplication::activeWindow() != m_main)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint global = wheel->globalPosition().toPoint();

    if (m_images && m_images->isVisible() && m_images->rect().contains(m_images->mapFromGlobal(global))) {
        QScrollBar *bar = m_images->verticalScrollBar();
        // angleDelta is 120 per notch. At value 500, one notch away from the user (y = 120) gives
        // 380.
        bar->setValue(bar->value() - wheel->angleDelta().y());
        return true;
    }

    QWidget *target = WidgetAt ? WidgetAt(global) : nullptr;
    // An event climbing from the control under the pointer to its parents is already where it belongs.
    if (!target || target == receiver || receiver->isAncestorOf(target))
        return false;
    // Only the position is remapped into the target's coordinates; deltas, buttons, modifiers,
    // phase and source are copied as they are.
    QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                     wheel->source());
    m_forwarding = true;
    QApplication::sendEvent(target, &copy);
    m_forwarding = false;
    return true;
}
