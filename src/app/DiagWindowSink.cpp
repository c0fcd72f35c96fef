#include "app/DiagWindowSink.h"

#include "app/ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <atomic>
#include <exception>
#include <thread>

namespace {
// While the work runs no window may be closed: closing the main window would
// end the program under a running statement.
class CloseGuard : public QObject
{
public:
    CloseGuard() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseGuard() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

DiagWindowSink::~DiagWindowSink()
{
    // Widgets cannot be destroyed once the application object is gone.
    if (QCoreApplication::instance())
        free();
}

void DiagWindowSink::begin()
{
    if (!m_window)
        m_window = new TFDiag;
    m_window->setButtonsEnabled(false);
    setBusy(true);
    m_window->ProgressBar->setValue(0);
    m_window->ProgressBar->show();
    // One blank line between the runs of the same log.
    if (!m_window->lines().isEmpty())
        m_window->log(QStringLiteral(" "));
    m_window->show();
    eventPump().pump();
}

void DiagWindowSink::log(const QString &text)
{
    if (m_window)
        m_window->log(text);
}

void DiagWindowSink::step()
{
    if (m_window)
        m_window->step();
}

void DiagWindowSink::run(const std::function<void()> &work)
{
    if (!m_window || !m_window->isVisible()) {
        work();
        return;
    }
    std::exception_ptr error;
    std::atomic<bool> done{false};
    m_window->setWorking(true);
    {
        CloseGuard guard;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            // Wakes this thread's wait below.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        // Paints and timers run; the user's clicks and keys wait until the work is over.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        worker.join();
    }
    m_window->setWorking(false);
    if (error)
        std::rethrow_exception(error);
}

void DiagWindowSink::end()
{
    if (!m_window)
        return;
    setBusy(false);
    m_window->hide();
    m_window->setButtonsEnabled(true);
    m_window->ProgressBar->hide();
    m_window->exec();
}

void DiagWindowSink::free()
{
    setBusy(false);
    delete m_window;
    m_window = nullptr;
}

// The program-wide busy cursor is one state, however many begins come.
void DiagWindowSink::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
