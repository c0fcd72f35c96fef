// varnok-cli lookup: what the book sources answer for one ISBN (--isbn), or
// the empty fields of the catalogue's items filled from their ISBN (--fill).
// Answers and the summary go to standard output, failures to standard error.
#include "catalogue/DataModule.h"
#include "cli/CliCommands.h"
#include "core/Config.h"
#include "lookup/BookLookup.h"
#include "lookup/CatalogueFill.h"
#include "lookup/Isbn.h"
#include "lookup/ItemProposal.h"

#include <QJsonDocument>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Some source failed, or no source knew the book.
constexpr int ExitNotFound = 3;

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void printAnswer(const SourceAnswer &a)
{
    const QString name = ItemProposal::sourceName(a.source);
    if (a.status == SourceAnswer::Status::Failed) {
        out(a.error);
        return;
    }
    if (a.status == SourceAnswer::Status::NotFound) {
        out(QStringLiteral("%1: ISBN %2 non trovato.").arg(name, a.isbn));
        return;
    }
    out(QStringLiteral("%1: ISBN %2").arg(name, a.isbn));
    for (const ProposedField &f : ItemProposal::build(ItemValues{}, {a}))
        out(QStringLiteral("  %1: %2").arg(f.label, f.found));
}

int lookupIsbn(const cli::Arguments &args)
{
    const Isbn isbn = Isbn::parse(args.options.value(QStringLiteral("isbn")));
    if (!isbn.valid())
        return cli::usageError(QStringLiteral("lookup: ") + isbn.error());
    const QString source = args.options.value(QStringLiteral("source")).trimmed().toLower();
    if (args.options.contains(QStringLiteral("source")) && !LookupSettings::knownSources().contains(source))
        return cli::usageError(QStringLiteral("lookup: --source takes openlibrary, google or sbn"));
    cli::prepareHeadless();
    LookupSettings settings = LookupSettings::read(settingsFile());
    // A source named on the command line is asked even when the settings keep it off.
    if (!source.isEmpty())
        settings.sources = {source};
    BookLookup lookup(settings);
    if (!lookup.hasSources()) {
        err(QStringLiteral("Nessuna fonte attiva: la chiave Fonti di [Ricerca] è vuota."));
        return ExitNotFound;
    }
    const bool json = args.has(QStringLiteral("json"));
    bool found = false;
    for (const SourceAnswer &a : lookup.lookup(isbn.isbn13())) {
        found = found || a.found();
        if (json)
            out(QString::fromUtf8(QJsonDocument(a.toJson()).toJson(QJsonDocument::Compact)));
        else
            printAnswer(a);
    }
    return found ? cli::ExitOk : ExitNotFound;
}

// Ctrl-C and a plain kill cut the request in flight and end the fill, so what
// it has filled is committed and summed up instead of lost with the process.
// The signals are blocked in this thread, and so in every thread the
// catalogue's engine and libcurl start after it, and taken by a thread of
// their own: a signal landing in an engine thread left its detach spinning.
class StopOnSignal
{
public:
    StopOnSignal()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_oldMask);
        m_watcher = std::thread([this] {
            const timespec tick{0, 100 * 1000 * 1000};
            while (!m_done) {
                if (sigtimedwait(&m_signals, nullptr, &tick) > 0) {
                    m_stopped = true;
                    if (BookLookup *lookup = m_lookup.load())
                        lookup->cancel();
                }
            }
        });
    }
    ~StopOnSignal()
    {
        m_done = true;
        m_watcher.join();
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
    }
    StopOnSignal(const StopOnSignal &) = delete;
    StopOnSignal &operator=(const StopOnSignal &) = delete;

    // LOOKUP is cancelled by a signal, also by one that came before.
    void watch(BookLookup *lookup)
    {
        m_lookup = lookup;
        if (lookup && m_stopped)
            lookup->cancel();
    }

private:
    sigset_t m_signals;
    sigset_t m_oldMask;
    std::atomic<BookLookup *> m_lookup{nullptr};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_done{false};
    std::thread m_watcher;
};

int fillCatalogue(const cli::Arguments &args)
{
    std::optional<int> state;
    if (args.options.contains(QStringLiteral("state"))) {
        bool ok = false;
        const int s = args.options.value(QStringLiteral("state")).toInt(&ok);
        if (!ok || s < 0 || s > 6)
            return cli::usageError(QStringLiteral("lookup: --state takes an item state from 0 to 6"));
        state = s;
    }
    if (!args.options.contains(QStringLiteral("database")))
        return cli::usageError(QStringLiteral("lookup: --fill needs --database LOCATION"));
    cli::prepareHeadless();
    StopOnSignal stoppable; // before the engine starts its threads
    TArc arc;               // reads the settings file: the location given here goes after it
    prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
    arc.OpenCatalogue(false, false);
    if (!arc.Connected() || !arc.TLibri.Active())
        return cli::ExitNoCatalogue;
    arc.FillCodedLists(prefs().Commercio);
    BookLookup lookup(LookupSettings::read(settingsFile()));
    if (!lookup.hasSources()) {
        err(QStringLiteral("Nessuna fonte attiva: la chiave Fonti di [Ricerca] è vuota."));
        arc.CloseConnection();
        return ExitNotFound;
    }
    CatalogueFill fill(arc, lookup);
    fill.OnProgress = [](int done, int total) {
        if (done % 50 == 0 || done == total)
            out(QStringLiteral("Ricerca: %1/%2").arg(done).arg(total));
    };
    CatalogueFill::Summary s;
    int code = cli::ExitOk;
    stoppable.watch(&lookup);
    try {
        s = fill.fill(CatalogueFill::itemsWithIsbn(arc, state));
    } catch (const std::exception &e) {
        err(QString::fromUtf8(e.what()));
        code = cli::ExitFailure;
    }
    stoppable.watch(nullptr);
    for (const QString &p : s.problems)
        err(p);
    if (s.interrupted) {
        err(QStringLiteral("Ricerca interrotta: i libri già completati sono salvati."));
        code = cli::ExitFailure;
    }
    out(QStringLiteral("Trovati: %1, non trovati: %2, non riusciti: %3").arg(s.found).arg(s.notFound).arg(s.failed));
    arc.CloseConnection();
    if (code == cli::ExitOk && s.failed > 0)
        code = ExitNotFound;
    return code;
}

int lookupCommand(const cli::Arguments &args)
{
    const bool fill = args.has(QStringLiteral("fill"));
    const bool isbn = args.options.contains(QStringLiteral("isbn"));
    if (fill == isbn)
        return cli::usageError(QStringLiteral("lookup: give either --isbn N or --database LOCATION --fill"));
    if (isbn && (args.options.contains(QStringLiteral("database")) || args.options.contains(QStringLiteral("state"))))
        return cli::usageError(QStringLiteral("lookup: --database and --state go with --fill"));
    if (fill && (args.options.contains(QStringLiteral("source")) || args.has(QStringLiteral("json"))))
        return cli::usageError(QStringLiteral("lookup: --source and --json go with --isbn"));
    return isbn ? lookupIsbn(args) : fillCatalogue(args);
}

const bool registered = [] {
    cli::addFlag(QStringLiteral("json"));
    cli::addFlag(QStringLiteral("fill"));
    return cli::addCommand(
        QStringLiteral("lookup"),
        QStringLiteral("lookup --isbn N [--source openlibrary|google|sbn] [--json]\n"
                       "  lookup --database LOCATION --fill [--state N]"),
        {QStringLiteral("isbn"), QStringLiteral("source"), QStringLiteral("database"), QStringLiteral("state")},
        lookupCommand);
}();

} // namespace
