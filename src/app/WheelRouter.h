#pragma once
// Sends the mouse wheel to the control under the pointer rather than to the
// one that has the focus, while the main window is active; over the images
// scroller the wheel moves the scroller.
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;
class QPoint;
class QWidget;

class WheelRouter : public QObject
{
    Q_OBJECT
public:
    explicit WheelRouter(QWidget *mainWindow);

    // The image scroller (psImmagini), when the editor has one.
    void SetImageScroller(QAbstractScrollArea *scroller) { m_images = scroller; }
    // The program's control at a screen position (the application's by default).
    std::function<QWidget *(const QPoint &)> WidgetAt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_main;
    QPointer<QAbstractScrollArea> m_images;
    bool m_forwarding = false;
};
