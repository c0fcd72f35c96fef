/*
 * Fills many items from the book sources while a modal dialog shows the progress. Run builds a
 * BookLookup from the settings and hands the items to CatalogueFill with three hooks. The requests
 * run on a pool thread while a local event loop keeps the window responsive; progress updates the
 * bar and label; the stop check handles pending events and reads the stop flag. Afterwards the
 * browse view may be reopened, and a summary is shown.
 */
#include "lookup/ui/LookupFillWindow.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "lookup/CatalogueFill.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kCaption = QStringLiteral("Completa dai dati in rete");
// Lines of failures shown in the summary; the rest are counted.
constexpr int ShownProblems = 15;

} // namespace

LookupFillWindow::LookupFillWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFCompletaDati"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lStato"));
    layout->addWidget(m_label);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbRicerca"));
    layout->addWidget(m_progress);
    m_stop = new QPushButton(QStringLiteral("Interrompi"), this);
    m_stop->setObjectName(QStringLiteral("bInterrompi"));
    layout->addWidget(m_stop, 0, Qt::AlignRight);
    // Only sets a flag, which the fill sees at its next ShouldStop check.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
    resize(420, 120);
}

void LookupFillWindow::reject()
{
    // Escape or the close button acts as Interrompi instead of closing the dialog.
    m_stop->click();
}

void LookupFillWindow::Run(TArc &arc, const QList<int> &items, QWidget *parent)
{
    if (items.isEmpty())
        return;
    BookLookup lookup(LookupSettings::read(settingsFile()));
    if (!lookup.hasSources()) {
        userDialogs().message(kCaption,
                              QStringLiteral("Nessuna fonte di dati attiva: vedere la chiave Fonti della sezione "
                                             "[Ricerca] del file delle impostazioni."),
                              UserDialogs::Icon::Information);
        return;
    }
    LookupFillWindow window(parent);
    window.setModal(true);
    // The bar advances one step per item searched.
    window.m_progress->setRange(0, int(items.size()));
    window.m_progress->setValue(0);
    window.m_label->setText(QStringLiteral("Ricerca dei dati di %1 libri...").arg(items.size()));
    window.show();
    // Lets the window paint before the first request blocks.
    QCoreApplication::processEvents();

    // "Interrompi" also cuts the request in flight, which runs aside while the window answers.
    connect(window.m_stop, &QPushButton::clicked, &window, [&lookup] { lookup.cancel(); });
    CatalogueFill fill(arc, lookup);
    // Waits for the requests inside an event loop, so a click on Interrompi is still handled and
    // can cancel the request in flight.
    fill.RunRequests = [](const std::function<void()> &requests) {
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run(requests));
        loop.exec();
    };
    fill.OnProgress = [&window](int done, int total) {
        window.m_progress->setValue(done);
        window.m_label->setText(QStringLiteral("Libri cercati: %1 di %2").arg(done).arg(total));
        QCoreApplication::processEvents();
    };
    fill.ShouldStop = [&window] {
        QCoreApplication::processEvents();
        return window.m_stopped;
    };
    const CatalogueFill::Summary s = fill.fill(items);
    window.hide();
    // The browse view is reopened only when Varnok is active.
    if (arc.Varnok.Active())
        arc.ReopenBrowse();

    QStringList lines;
    if (s.interrupted)
        lines << QStringLiteral("Ricerca interrotta.");
    lines
        << QStringLiteral("Trovati: %1, non trovati: %2, non riusciti: %3").arg(s.found).arg(s.notFound).arg(s.failed);
    // At most 15 problem lines are shown; e.g. 20 problems give 15 lines followed by "... e altri
    // 5 problemi.".
    lines += s.problems.mid(0, ShownProblems);
    if (s.problems.size() > ShownProblems)
        lines << QStringLiteral("... e altri %1 problemi.").arg(s.problems.size() - ShownProblems);
    // The warning icon appears only when some item failed; items that were not found keep the
    // information icon.
    userDialogs().message(kCaption, lines.join(QLatin1Char('\n')),
                          s.failed > 0 ? UserDialogs::Icon::Warning : UserDialogs::Icon::Information);
}
