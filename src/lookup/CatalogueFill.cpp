/*
 * Picks out items that have an ISBN, looks each one up through BookLookup and writes the proposed
 * values into its empty fields with ItemFiller. fill drives the run and fillOne handles a single
 * item, whose writes sit inside the savepoint FILL_ITEM of the archive's transaction. While the
 * run lasts the archive's own commits are suspended, and fill commits with commitRetaining in
 * batches. RunRequests, ShouldStop and OnProgress let a caller move the network work to another
 * thread, stop the run and show its progress.
 */
#include "lookup/CatalogueFill.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/ScopedValue.h"
#include "lookup/Isbn.h"

#include <QElapsedTimer>

CatalogueFill::CatalogueFill(TArc &arc, BookLookup &lookup) : m_arc(arc), m_lookup(lookup), m_filler(arc) {}

QList<int> CatalogueFill::itemsWithIsbn(TArc &arc, std::optional<int> state, int afterId)
{
    // The query needs an open transaction; one that is already running is used as it is.
    if (!arc.TransFB.isActive())
        arc.TransFB.start();
    QString sql = QStringLiteral("SELECT ID FROM LIBRI WHERE ISBN IS NOT NULL AND TRIM(ISBN) <> '' AND ID > :F");
    if (state)
        sql += QStringLiteral(" AND STATO = :S");
    sql += QStringLiteral(" ORDER BY ID");
    fb::Statement st(arc.TransFB, sql);
    st.setParam(QStringLiteral("F"), afterId);
    if (state)
        st.setParam(QStringLiteral("S"), *state);
    st.open();
    QList<int> ids;
    while (st.fetch())
        ids.append(st.value(0).toInt());
    return ids;
}

void CatalogueFill::savepoint(const char *sql)
{
    fb::Statement(m_arc.TransFB, QString::fromLatin1(sql)).execute();
}

CatalogueFill::Outcome CatalogueFill::fillOne(int id, QStringList &problems, bool &wrote)
{
    wrote = false;
    SqlTable &item = m_arc.TLibri;
    // A miss is retried once after Refresh, which rereads the table and so can find rows written
    // since it was last read.
    if (!item.Locate(QStringLiteral("ID"), id)) {
        item.Refresh();
        if (!item.Locate(QStringLiteral("ID"), id)) {
            problems.append(QStringLiteral("Libro %1: non trovato in archivio.").arg(id));
            return Outcome::Failed;
        }
    }
    const Isbn isbn = Isbn::parse(item.FieldByName(QStringLiteral("ISBN")).AsString());
    if (!isbn.valid()) {
        problems.append(QStringLiteral("Libro %1: %2").arg(id).arg(isbn.error()));
        return Outcome::Failed;
    }
    QList<SourceAnswer> answers;
    const auto requests = [&] { answers = m_lookup.lookup(isbn.isbn13()); };
    if (RunRequests)
        RunRequests(requests);
    else
        requests();
    // What a cut request answered is no answer: the item stays as it was.
    if (m_lookup.cancelled())
        return Outcome::Interrupted;
    bool found = false;
    for (const SourceAnswer &a : answers)
        found = found || a.found();
    // One source that knows the book is enough for a fill. When none knows it, a single failed
    // source makes the item Failed (say one source answers not found and another times out); only
    // clean misses from every source give NotFound.
    const QStringList failures = ItemProposal::failures(answers);
    if (!found) {
        for (const QString &f : failures)
            problems.append(QStringLiteral("Libro %1: %2").arg(id).arg(f));
        return failures.isEmpty() ? Outcome::NotFound : Outcome::Failed;
    }
    QList<ProposedField> rows = ItemProposal::build(m_filler.current(), answers);
    // Only the empty fields: exactly the rows the review window ticks by itself.
    rows.removeIf([](const ProposedField &r) { return !r.ticked; });
    // Nothing to fill: the item counts as found, but wrote stays false, so no commit is queued for
    // it.
    if (rows.isEmpty())
        return Outcome::Found;
    savepoint("SAVEPOINT FILL_ITEM");
    try {
        // Problems reported by apply do not stop the save; they are only listed.
        for (const QString &p : m_filler.apply(rows, isbn.isbn13()))
            problems.append(QStringLiteral("Libro %1: %2").arg(id).arg(p));
        item.Post();
        savepoint("RELEASE SAVEPOINT FILL_ITEM");
        wrote = true;
    } catch (const std::exception &e) {
        problems.append(QStringLiteral("Libro %1: non salvato: %2").arg(id).arg(ErrorText(e)));
        try {
            if (item.State() == DataSetState::Edit)
                item.Cancel();
            // Nothing of this item stays half written; the items before it stay.
            savepoint("ROLLBACK TO SAVEPOINT FILL_ITEM");
            savepoint("RELEASE SAVEPOINT FILL_ITEM");
            m_filler.forgetNames();
            // After the rollback the open datasets are reread so that they match the database
            // again.
            for (DataSet *ds : std::initializer_list<DataSet *>{&item, &m_arc.TAutoriLibri, &m_arc.TImmagini})
                if (ds->Active())
                    ds->Refresh();
        } catch (...) {
            // The save error above is the one the user needs.
        }
        return Outcome::Failed;
    }
    return Outcome::Found;
}

CatalogueFill::Summary CatalogueFill::fill(const QList<int> &items)
{
    Summary s;
    m_arc.TransFB.ensureStarted();
    // The run commits by itself, in batches: one commit per item would cost more than the item.
    ScopedMark batched(m_arc.SuspendCommits, true);
    QList<int> pending; // written, not yet committed
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    // commitRetaining keeps the transaction open for the next items. If it throws, every pending
    // item had been counted as found and is moved to failed: with 50 pending, found drops by 50
    // and failed rises by 50.
    const auto commit = [&] {
        // With nothing pending it returns without restarting the timer, so after a long stretch of
        // unwritten items the next written item commits at once.
        if (pending.isEmpty())
            return;
        try {
            m_arc.TransFB.commitRetaining();
        } catch (const std::exception &e) {
            for (const int id : pending)
                s.problems.append(QStringLiteral("Libro %1: non salvato: %2").arg(id).arg(ErrorText(e)));
            s.found -= int(pending.size());
            s.failed += int(pending.size());
        }
        pending.clear();
        sinceCommit.restart();
    };
    int done = 0;
    try {
        for (const int id : items) {
            // Checked before each item, so a stop only takes effect between items.
            if ((ShouldStop && ShouldStop()) || m_lookup.cancelled()) {
                s.interrupted = true;
                break;
            }
            bool wrote = false;
            switch (fillOne(id, s.problems, wrote)) {
            case Outcome::Found:
                ++s.found;
                break;
            case Outcome::NotFound:
                ++s.notFound;
                break;
            case Outcome::Failed:
                ++s.failed;
                break;
            case Outcome::Interrupted:
                s.interrupted = true;
                break;
            }
            // An interrupted item is counted in no total and is not reported to OnProgress.
            if (s.interrupted)
                break;
            if (wrote)
                pending.append(id);
            // A batch closes at 50 written items, or once a second has passed since the last
            // commit; both are checked only after an item.
            if (pending.size() >= BatchItems || sinceCommit.elapsed() >= BatchMs)
                commit();
            ++done;
            if (OnProgress)
                OnProgress(done, int(items.size()));
        }
    } catch (...) {
        // Whatever stopped the run, the items filled before it are kept.
        commit();
        throw;
    }
    commit();
    return s;
}
