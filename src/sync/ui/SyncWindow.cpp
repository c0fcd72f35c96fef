/*
 * Builds the modal sync dialog and ties it to a SyncEngine. The constructor creates the widgets,
 * restores the window's place, fills the operation and kind lists, and gives the engine's context
 * this dialog as log target and event pump, the two progress bars, and callbacks that clear the
 * log, set the title and enable the commands. Button handlers copy the chosen operation, kinds and
 * single-book text into the engine before it runs. OpenSyncWindow keeps one dialog for the whole
 * program and reopens the catalogue after each use.
 */
#include "sync/ui/SyncWindow.h"

#include "catalogue/DataModule.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/ScopedValue.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

// Adapts a QProgressBar to the engine's SyncProgressBar interface; the bar itself is not owned
// here.
class TFSync::Bar : public SyncProgressBar
{
public:
    explicit Bar(QProgressBar *bar) : m_bar(bar) {}
    // Each step adds one to the bar's current value.
    void step() override { m_bar->setValue(m_bar->value() + 1); }
    void setMaximum(int maximum) override { m_bar->setMaximum(maximum); }
    void setPosition(int position) override { m_bar->setValue(position); }
    int position() const override { return m_bar->value(); }
    int maximum() const override { return m_bar->maximum(); }

private:
    QProgressBar *m_bar;
};

namespace {

// Sets the object name so each button can be found by name.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void setStatusColour(QLabel *label, const QColor &colour)
{
    // Only the text colour changes; the rest of the label's palette is kept.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

// The engine is made in the initialiser list, so m_engine->Context is ready when the constructor
// body wires it.
TFSync::TFSync(TArc &arc, QWidget *parent) : QDialog(parent), m_engine(std::make_unique<SyncEngine>(arc, prefs()))
{
    setObjectName(QStringLiteral("FSync"));
    setWindowTitle(QStringLiteral("Sincronizzazione remota"));

    cbOperazione = new QComboBox(this);
    cbOperazione->setObjectName(QStringLiteral("cbOperazione"));
    cbTipi = new QListWidget(this);
    cbTipi->setObjectName(QStringLiteral("cbTipi"));
    lSingle = new QLabel(QStringLiteral("Libro singolo:"), this);
    lSingle->setObjectName(QStringLiteral("lSingle"));
    eSingle = new QLineEdit(this);
    eSingle->setObjectName(QStringLiteral("eSingle"));
    cbDebug = new QCheckBox(QStringLiteral("Debug"), this);
    cbDebug->setObjectName(QStringLiteral("cbDebug"));
    bSync = button(QStringLiteral("bSync"), QStringLiteral("Sync"), this);
    bAbort = button(QStringLiteral("bAbort"), QStringLiteral("Interrompi"), this);
    bSave = button(QStringLiteral("bSave"), QStringLiteral("&Memorizza log"), this);
    bTest = button(QStringLiteral("bTest"), QStringLiteral("Test"), this);
    bCheck = button(QStringLiteral("bCheck"), QStringLiteral("Check DB"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    stFTP = new QLabel(this);
    stFTP->setObjectName(QStringLiteral("stFTP"));
    stStatus = new QLabel(this);
    stStatus->setObjectName(QStringLiteral("stStatus"));

    auto *left = new QVBoxLayout;
    left->addWidget(cbOperazione);
    left->addWidget(cbTipi);
    auto *single = new QHBoxLayout;
    single->addWidget(lSingle);
    single->addWidget(eSingle);
    left->addLayout(single);
    left->addWidget(cbDebug);
    for (QPushButton *b : {bSync, bAbort, bSave, bTest, bCheck})
        left->addWidget(b);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(Memo, 1);
    right->addWidget(ProgressBar1);
    right->addWidget(ProgressBar2);
    auto *status = new QHBoxLayout;
    status->addWidget(stFTP);
    status->addWidget(stStatus, 1);
    right->addLayout(status);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    resize(900, 600);

    // FormCreate
    RestoreWindowPosition(this, true);
    RestoreWindowSize(this, true);
    // The operation list follows the Debug preference as it is when the dialog is built; a later
    // change does not refill it.
    cbOperazione->addItems(SyncOperations::Texts(prefs().Debug > 0));
    for (const char *kind : {"Libro", "Musica", "Film", "Fumetto", "Altro", "Ebook", "Rivista", "Audiolibro"}) {
        // Eight kinds, all checked at the start; BuildKindFilter reads them back by position.
        auto *item = new QListWidgetItem(QString::fromLatin1(kind), cbTipi);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Shown again by ApplyOperation only for an operation whose flags mark it as single-book.
    lSingle->hide();
    eSingle->hide();

    // The bars are owned by the dialog and outlive every engine run, since the context holds only
    // raw pointers to them.
    m_bar1 = std::make_unique<Bar>(ProgressBar1);
    m_bar2 = std::make_unique<Bar>(ProgressBar2);
    SyncContext &ctx = m_engine->Context;
    ctx.LogTarget = this;
    ctx.ProgressBar1 = m_bar1.get();
    ctx.ProgressBar2 = m_bar2.get();
    ctx.Pump = this;
    ctx.Dialogs = &userDialogs();
    ctx.ProgramFolder = AppPaths::programFolder();
    ctx.ClearLog = [this] { Memo->clear(); };
    ctx.SetCaption = [this](const QString &caption) { setWindowTitle(caption); };
    m_engine->EnableCommands = [this](bool on) { EnableCommands(on); };
    // Routes the FTP client's status text, byte count and connection state to the labels and the
    // log.
    connectFtpNotifications();

    // Both signals lead to ApplyOperation, so choosing the item already shown applies it again.
    connect(cbOperazione, &QComboBox::currentIndexChanged, this, [this] { ApplyOperation(); });
    connect(cbOperazione, QOverload<int>::of(&QComboBox::activated), this, [this] { ApplyOperation(); });
    connect(cbDebug, &QCheckBox::toggled, this, [this](bool on) { m_engine->Context.Debug = on; });
    connect(bSync, &QPushButton::clicked, this, [this] { bSyncClick(); });
    connect(bAbort, &QPushButton::clicked, this, [this] { m_engine->RequestAbort(); });
    connect(bTest, &QPushButton::clicked, this, [this] { bTestClick(); });
    connect(bCheck, &QPushButton::clicked, this, [this] { bCheckClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { SaveLog(); });
    // Lets eventFilter catch the Ctrl+right-click on "Interrompi".
    bAbort->installEventFilter(this);
}

TFSync::~TFSync()
{
    // FormDestroy
    SaveWindowPosition(this);
    SaveWindowSize(this);
}

void TFSync::connectFtpNotifications()
{
    FtpClient &ftp = m_engine->Context.Session.Ftp();
    ftp.onStatus = [this](const QString &text) {
        stStatus->setText(text);
        log(text);
    };
    // Shows the byte count as a plain number.
    ftp.onWork = [this](qint64 bytes) { stFTP->setText(QString::number(bytes)); };
    ftp.onConnection = [this](bool connected) {
        setStatusColour(stStatus, connected ? QColor(Qt::darkGreen) : QColor(Qt::red));
    };
}

void TFSync::log(const QString &text)
{
    // Treats \r\n, \r and \n alike, so text from any source is appended one line at a time.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        Memo->appendPlainText(line);
}

// Handed to the engine as its pump, so a run that calls it keeps the dialog drawing and
// "Interrompi" clickable.
void TFSync::pump() { QCoreApplication::processEvents(); }

void TFSync::ApplyOperation()
{
    // With no current item but a non-empty list, the first operation is chosen.
    if (cbOperazione->currentIndex() < 0 && cbOperazione->count() > 0)
        cbOperazione->setCurrentIndex(0);
    // The engine counts operations from 1: combo index 0 is operation 1, and an empty combo gives
    // 0.
    m_engine->Operation = cbOperazione->currentIndex() + 1;
    m_engine->ApplyOperation();
    const bool single = m_engine->Flags().SingleBook;
    lSingle->setVisible(single);
    eSingle->setVisible(single);
    // Only the first bar is reset.
    ProgressBar1->setValue(0);
}

bool TFSync::BuildKindFilter()
{
    // Kinds past the eighth item, or for items the list lacks, are left as the engine has them.
    for (int i = 0; i < 8 && i < cbTipi->count(); ++i)
        m_engine->Kinds[size_t(i)] = cbTipi->item(i)->checkState() == Qt::Checked;
    m_engine->Operation = cbOperazione->currentIndex() + 1;
    // A false result stops bSyncClick before anything runs.
    return m_engine->BuildKindFilter();
}

void TFSync::EnableCommands(bool on)
{
    // "Interrompi" is left out, so it stays usable while a run has the other commands disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{cbOperazione, bSync, bCheck, bTest, bSave})
        w->setEnabled(on);
}

void TFSync::bSyncClick()
{
    // Makes sure the engine has an operation before the kind filter is built.
    if (cbOperazione->currentIndex() < 0)
        ApplyOperation();
    if (!BuildKindFilter())
        return;
    m_engine->SingleText = eSingle->text();
    // A busy cursor for the length of the run, whatever way it ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when Run() throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_engine->Run();
}

void TFSync::bTestClick() { m_engine->Cleanup.ConnectionTest(); }

void TFSync::bCheckClick() { m_engine->Cleanup.ConsistencyCheck(); }

bool TFSync::eventFilter(QObject *watched, QEvent *event)
{
    // Right button with Ctrl on "Interrompi": the full purge.
    if (watched == bAbort && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Only these four modifiers count, so Ctrl alone qualifies while Ctrl+Shift does not.
        const Qt::KeyboardModifiers held =
            me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (me->button() == Qt::RightButton && held == Qt::ControlModifier) {
            m_engine->Cleanup.FullPurge();
            // Returning true keeps the release from reaching the button, so no click is emitted
            // for it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSync::SaveLog()
{
    // The name carries year, month, hour and minute but no day; an existing file of that name is
    // truncated and rewritten.
    const QString name = AppPaths::executableName() + QLatin1Char(' ') +
                         appClock().now().toString(QStringLiteral("yyyyMM_hhmm")) + QStringLiteral(".log");
    QFile f(AppPaths::programFolder() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        // On failure the error is shown and nothing is written.
        userDialogs().message(QStringLiteral("Errore:"), f.errorString(), UserDialogs::Icon::Error);
        return;
    }
    QTextStream out(&f);
    out << Memo->toPlainText() << '\n';
}

void OpenSyncWindow(TArc &arc, QWidget *parent)
{
    // Created once, with the first call's arc and parent; later calls reuse it, and the QPointer
    // turns null if the dialog is destroyed.
    static QPointer<TFSync> window; // created on first use, kept until the end
    if (!window)
        window = new TFSync(arc, parent);
    // arc.TransFB is committed before the dialog opens.
    arc.TransFB.commitRetaining();
    {
        // Both objects live only around exec() and end before the connection is closed.
        ScopedMark noMark(arc.SuppressModifiedMark, true);
        ControlsDisabled frozen(arc.TLibri);
        try {
            // Modal: returns only when the dialog is closed.
            window->exec();
        } catch (...) {
            // The run reports its own errors in the log; the catalogue is reopened below either way.
        }
    }
    // Runs whatever the outcome, exceptions included, since errors from exec() are caught above.
    arc.CloseConnection();
    arc.OpenCatalogue(true, false);
}
