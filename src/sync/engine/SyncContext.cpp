/*
 * Carries out the SyncContext helpers. The log, message pump, progress bars and dialogs go to
 * optional seams, and each call does nothing when its seam is null, except dialogs, which fall
 * back to userDialogs(). InitConnections and OpenRemoteTables wrap the session's setup. Each turns
 * an exception into a message box and a false result, so the caller can stop. The static helpers
 * give the clock text and the error text, and convert text to integers, throwing the run-time's
 * conversion error.
 */
#include "sync/engine/SyncContext.h"

#include "core/AppPaths.h"
#include "core/Config.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopError.h"

#include <QTime>

// Same words as SyncAbort::Text(), so a handler that shows what() gives the same text.
SyncAbort::SyncAbort() : std::runtime_error("Operation aborted") {}

SyncContext::SyncContext(TArc &arc, Preferences &prefs)
    : Arc(arc), Prefs(prefs), ProgramFolder(AppPaths::programFolder())
{}

void SyncContext::Log(const QString &line) const
{
    if (LogTarget)
        LogTarget->log(line);
}

void SyncContext::PumpEvents() const
{
    if (Pump)
        Pump->pump();
}

void SyncContext::Message(const QString &caption, const QString &text) const
{
    (Dialogs ? *Dialogs : userDialogs()).message(caption, text, UserDialogs::Icon::Error);
}

// Without a Dialogs seam the shared userDialogs() asks the question.
bool SyncContext::Ask(const QString &caption, const QString &text) const
{
    return (Dialogs ? *Dialogs : userDialogs()).question(caption, text);
}

void SyncContext::StepBar1() const
{
    if (ProgressBar1)
        ProgressBar1->step();
}

void SyncContext::StepBar2() const
{
    if (ProgressBar2)
        ProgressBar2->step();
}

void SyncContext::ResetBar2(int maximum) const
{
    if (ProgressBar2)
        ProgressBar2->reset(maximum);
}

int SyncContext::Bar2Position() const
{
    return ProgressBar2 ? ProgressBar2->position() : 0;
}

bool SyncContext::InitConnections(const QString &ftpLogFolder)
{
    Log(QStringLiteral("Inizio: ") + TimeText());
    if (!Flags.OnlyData)
        Log(QStringLiteral("Verifica immagini FTP"));
    try {
        // Init recreates the MySQL connection, so the log hook can only be installed after it;
        // OnlyData makes Init skip the FTP connection and listing.
        Session.Init(Prefs, Flags.OnlyData, ftpLogFolder);
        // The connection's own warnings (a tunnel over plain http://) reach the log.
        Session.Sql().setLog([this](const QString &line) { Log(line); });
        return true;
    } catch (const std::exception &e) {
        Message(QStringLiteral("Sync.Init"), ErrorText(e));
        return false;
    }
}

bool SyncContext::OpenRemoteTables()
{
    try {
        Session.OpenTables();
        return true;
    } catch (const std::exception &e) {
        // This one error is written to the log as well as shown in the message box.
        if (ErrorText(e) == QLatin1String("Errore MySQL: AutoIncrement node"))
            Log(ErrorText(e));
        Message(QStringLiteral("Sync.OpenTables"), ErrorText(e));
        return false;
    }
}

bool SyncContext::Publishable(int state) const
{
    // State 0 is always publishable and state 1 only with PrenotatiSito on. For example, state 1
    // with the preference off gives 1 <= 0, which is false. A state of 2 or more never publishes.
    return state <= (Prefs.PrenotatiSito ? 1 : 0);
}

QString SyncContext::TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

QString SyncContext::ErrorText(const std::exception &e)
{
    // A ShopError carries its own text; any other exception shows what() read as UTF-8.
    if (const auto *shop = dynamic_cast<const ShopError *>(&e))
        return shop->text();
    return QString::fromUtf8(e.what());
}

qint64 SyncContext::ToInteger(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are ignored: " 42 " gives 42, while "4x" or an empty text throws.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' non è un numero intero valido").arg(text).toStdString());
    return v;
}

qint64 SyncContext::ItemIdOf(const QString &model)
{
    const auto id = ShopContract::ItemIdFromModel(model);
    // The error quotes at most ten characters of the code, starting from its second.
    if (!id)
        throw std::runtime_error(
            QStringLiteral("'%1' non è un numero intero valido").arg(model.mid(1, 10)).toStdString());
    return *id;
}
