#include "lookup/CatalogueFill.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/ScopedValue.h"
#include "lookup/Isbn.h"

CatalogueFill::CatalogueFill(TArc &arc, BookLookup &lookup) : m_arc(arc), m_lookup(lookup), m_filler(arc) {}

QList<int> CatalogueFill::itemsWithIsbn(TArc &arc, std::optional<int> state, int afterId)
{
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

CatalogueFill::Outcome CatalogueFill::fillOne(int id, QStringList &problems)
{
    SqlTable &item = m_arc.TLibri;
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
    const QList<SourceAnswer> answers = m_lookup.lookup(isbn.isbn13());
    bool found = false;
    for (const SourceAnswer &a : answers)
        found = found || a.found();
    const QStringList failures = ItemProposal::failures(answers);
    if (!found) {
        for (const QString &f : failures)
            problems.append(QStringLiteral("Libro %1: %2").arg(id).arg(f));
        return failures.isEmpty() ? Outcome::NotFound : Outcome::Failed;
    }
    QList<ProposedField> rows = ItemProposal::build(m_filler.current(), answers);
    // Only the empty fields: exactly the rows the review window ticks by itself.
    rows.removeIf([](const ProposedField &r) { return !r.ticked; });
    if (rows.isEmpty())
        return Outcome::Found;
    try {
        // One commit per item, not one per row the editor's rules save.
        ScopedMark oneCommit(m_arc.SuspendCommits, true);
        for (const QString &p : m_filler.apply(rows, isbn.isbn13()))
            problems.append(QStringLiteral("Libro %1: %2").arg(id).arg(p));
        item.Post();
        m_arc.TransFB.commitRetaining();
    } catch (const std::exception &e) {
        problems.append(QStringLiteral("Libro %1: non salvato: %2").arg(id).arg(ErrorText(e)));
        try {
            if (item.State() == DataSetState::Edit)
                item.Cancel();
            // Nothing of this item stays half written.
            m_arc.TransFB.rollbackRetaining();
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
    int done = 0;
    for (const int id : items) {
        if (ShouldStop && ShouldStop())
            break;
        switch (fillOne(id, s.problems)) {
        case Outcome::Found:
            ++s.found;
            break;
        case Outcome::NotFound:
            ++s.notFound;
            break;
        case Outcome::Failed:
            ++s.failed;
            break;
        }
        ++done;
        if (OnProgress)
            OnProgress(done, int(items.size()));
    }
    return s;
}
