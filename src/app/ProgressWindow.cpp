/*
 * Builds and drives the progress window: a stepped bar, a read-only log and a row of buttons with
 * a label for elapsed time. Long work writes lines through log() and moves the bar with step().
 * setWorking switches the bar to a busy indicator while a timer refreshes the seconds. m_lines
 * keeps the log as plain lines, and both saving and copying use it. Closing is refused while
 * bChiudi is disabled, so the caller must call setButtonsEnabled(true) before the user can close
 * the window. Position and size are restored when the window is shown and saved when it is hidden.
 */
#include "app/ProgressWindow.h"

#include "core/Diag.h"
#include "widgets/WindowPlacement.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

// A tool window that stays on top, with a title bar but no close button: CustomizeWindowHint is
// given without a close-button hint.
TFDiag::TFDiag(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FDiag"));
    setWindowTitle(QStringLiteral("Diagnostica"));
    setMinimumSize(400, 300);
    resize(500, 350);
    setSizeGripEnabled(true);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pBottom"));
    bChiudi = new QPushButton(QStringLiteral("&Chiudi"), bar);
    bChiudi->setObjectName(QStringLiteral("bChiudi"));
    bSave = new QPushButton(QStringLiteral("&Memorizza log"), bar);
    bSave->setObjectName(QStringLiteral("bSave"));
    bCopia = new QPushButton(QStringLiteral("C&opia"), bar);
    bCopia->setObjectName(QStringLiteral("bCopia"));
    // With autoDefault off, focusing a button does not make it the default, so Enter does not
    // press Chiudi, Memorizza or Copia by accident.
    for (QPushButton *b : {bChiudi, bSave, bCopia})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(bChiudi);
    buttons->addWidget(bSave);
    buttons->addWidget(bCopia);
    buttons->addStretch();
    lTempo = new QLabel(bar);
    lTempo->setObjectName(QStringLiteral("lTempo"));
    lTempo->hide();
    buttons->addWidget(lTempo);
    // The timer ticks four times a second. It only runs between setWorking(true) and
    // setWorking(false).
    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, &TFDiag::showElapsed);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar);
    layout->addWidget(Memo, 1);
    layout->addWidget(bar);

    connect(bChiudi, &QPushButton::clicked, this, &TFDiag::bChiudiClick);
    connect(bSave, &QPushButton::clicked, this, &TFDiag::bSaveClick);
    connect(bCopia, &QPushButton::clicked, this, &TFDiag::bCopiaClick);
}

void TFDiag::log(const QString &text)
{
    // Each line that DiagLines yields from TEXT is kept in m_lines for saving and copying, and is
    // also shown in the memo.
    for (const QString &line : DiagLines(text)) {
        m_lines << line;
        Memo->appendPlainText(line);
    }
}

void TFDiag::step()
{
    // Past the end the bar starts over, as a stepped bar does.
    const int next = ProgressBar->value() + 1;
    // With the 0..100 range, a value of 100 gives next = 101, which is above the maximum, so the
    // bar goes back to 0.
    ProgressBar->setValue(next > ProgressBar->maximum() ? ProgressBar->minimum() : next);
}

void TFDiag::setButtonsEnabled(bool on)
{
    for (QPushButton *b : {bChiudi, bSave, bCopia})
        b->setEnabled(on);
}

void TFDiag::setWorking(bool on)
{
    // A repeated call with the same state does nothing. Without this check, a second
    // setWorking(true) would save the busy bar's value in place of the stepped one.
    if (on == m_tick->isActive())
        return;
    if (on) {
        // The stepped value is kept so that it can come back once the busy phase ends.
        m_stepValue = ProgressBar->value();
        // An empty range makes the bar a moving busy indicator.
        ProgressBar->setRange(0, 0);
        m_elapsed.start();
        // Called at once so the label reads "0 s" instead of waiting for the first tick.
        showElapsed();
        lTempo->show();
        m_tick->start();
    } else {
        m_tick->stop();
        lTempo->hide();
        ProgressBar->setRange(0, 100);
        // The stepped range and the saved value come back, so later step() calls go on from where
        // they stopped.
        ProgressBar->setValue(m_stepValue);
    }
}

void TFDiag::showElapsed()
{
    // Whole seconds by integer division: 2750 ms shows as "2 s".
    lTempo->setText(QStringLiteral("In corso da %1 s").arg(m_elapsed.elapsed() / 1000));
}

void TFDiag::bChiudiClick() { accept(); }

void TFDiag::bSaveClick()
{
    try {
        SaveDiagLog(m_lines);
        // Once per showing.
        bSave->setEnabled(false);
    } catch (const std::exception &e) {
        // If saving fails, the error is shown and the button stays enabled, so the user can try
        // again.
        userDialogs().message(QStringLiteral("Errore:"), QString::fromUtf8(e.what()), UserDialogs::Icon::Error);
    }
}

void TFDiag::bCopiaClick()
{
    Memo->selectAll();
    // The clipboard gets m_lines joined with newlines, not the memo's selection. selectAll only
    // shows the user what was copied.
    QGuiApplication::clipboard()->setText(m_lines.join(QLatin1Char('\n')));
}

void TFDiag::setVisible(bool visible)
{
    // Runs only when the window goes from hidden to shown. It is centred first, then the stored
    // position and size are restored over that.
    if (visible && !isVisible()) {
        CentreWindow(this);
        RestoreWindowPosition(this, true);
        RestoreWindowSize(this, true);
    } else if (!visible && isVisible()) {
        // Runs only when the window goes from shown to hidden, so a repeated hide does not
        // overwrite what was saved.
        SaveWindowPosition(this);
        SaveWindowSize(this);
    }
    QDialog::setVisible(visible);
}

// While the work runs the window cannot be closed: it has no close button,
// and Escape or the window manager must not hide the log either.
void TFDiag::reject()
{
    // Escape and other rejections close the window only while Chiudi is enabled.
    if (bChiudi->isEnabled())
        QDialog::reject();
}

void TFDiag::closeEvent(QCloseEvent *event)
{
    // A close request from the window manager is ignored on the same condition.
    if (bChiudi->isEnabled())
        QDialog::closeEvent(event);
    else
        event->ignore();
}
