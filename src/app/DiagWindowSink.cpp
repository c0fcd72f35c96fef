#include "app/DiagWindowSink.h"

#include "app/ProgressWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>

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
