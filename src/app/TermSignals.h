#pragma once
// SIGTERM and SIGINT (a desktop logout, Ctrl+C) end the program through the
// main window's normal end, so that settings and the last commit are kept.
// The embedded database engine installs its own handlers when it attaches:
// install these after the catalogue is open.
#include <QObject>

class QSocketNotifier;
class QWidget;

class TermSignals : public QObject
{
    Q_OBJECT
public:
    // Closing WINDOW is the end; the event loop quits when it has closed.
    explicit TermSignals(QWidget *window, QObject *parent = nullptr);
    ~TermSignals() override;

private:
    void onSignal();

    QWidget *m_window;
    QSocketNotifier *m_notifier = nullptr;
};
