#pragma once
// Fills the empty fields of many items from their ISBN: the text import's
// "Completa dai dati in rete" and varnok-cli lookup --fill. Each item is
// looked up and its empty fields written as the review window would tick them,
// each inside a savepoint of its own; the writes are committed in batches (a
// few items or a second) and when the run ends or is stopped, so a failure of
// the network or of one item loses nothing already filled.
#include "lookup/BookLookup.h"
#include "lookup/ItemFiller.h"

#include <functional>
#include <optional>

class TArc;

class CatalogueFill
{
public:
    struct Summary
    {
        int found = 0;            // at least one source knew the book
        int notFound = 0;         // every source answered, none knew it
        int failed = 0;           // no source knew it and one failed, or the item could not be saved
        QStringList problems;     // one line per failure, the item's number in front
        bool interrupted = false; // stopped by ShouldStop or BookLookup::cancel() before the end
    };

    CatalogueFill(TArc &arc, BookLookup &lookup);

    // Items with something in ISBN, in ID order, of state STATE when given,
    // numbered above AFTERID (the items an import has just added).
    static QList<int> itemsWithIsbn(TArc &arc, std::optional<int> state = std::nullopt, int afterId = 0);

    // Looks up and fills ITEMS; stops early when ShouldStop says so.
    Summary fill(const QList<int> &items);

    std::function<void(int done, int total)> OnProgress;
    std::function<bool()> ShouldStop;
    // Runs the requests of one item; a window runs them on a worker thread so
    // that it keeps answering ("Interrompi" calls BookLookup::cancel()).
    // Unset: they run here.
    std::function<void(const std::function<void()> &requests)> RunRequests;

    // Items written before a commit is due, and the longest they wait for it.
    static constexpr int BatchItems = 50;
    static constexpr int BatchMs = 1000;

private:
    enum class Outcome { Found, NotFound, Failed, Interrupted };
    Outcome fillOne(int id, QStringList &problems, bool &wrote);
    void savepoint(const char *sql);

    TArc &m_arc;
    BookLookup &m_lookup;
    ItemFiller m_filler;
};
