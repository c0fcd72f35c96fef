#include "browse/logic/LookupMerge.h"

#include "browse/logic/CommandFailure.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/ScopedValue.h"
#include "core/Seams.h"

namespace LookupMerge {

namespace {

struct KindInfo
{
    const char *page, *singular, *view, *update;
};

const KindInfo &info(Kind kind)
{
    // Only the two IDs vary, and they go in as parameters.
    static const KindInfo infos[] = {
        {"Autori", "Autore", "STAT_AUTORI", "UPDATE AUTORILIBRI SET AUTORE = :KEEP WHERE AUTORE = :DEL"},
        {"Collane", "Collana", "STAT_COLLANE", "UPDATE LIBRI SET COLLANA = :KEEP WHERE COLLANA = :DEL"},
        {"Editori", "Editore", "STAT_EDITORI", "UPDATE LIBRI SET EDITORE = :KEEP WHERE EDITORE = :DEL"},
        {"Categorie", "Categoria", "STAT_CATEGORIE", "UPDATE LIBRI SET CATEGORIA = :KEEP WHERE CATEGORIA = :DEL"},
    };
    return infos[int(kind)];
}

} // namespace

QString PageCaption(Kind kind)
{
    return QString::fromLatin1(info(kind).page);
}
QString Singular(Kind kind)
{
    return QString::fromLatin1(info(kind).singular);
}
QString StatisticsView(Kind kind)
{
    return QString::fromLatin1(info(kind).view);
}

SqlTable &Table(TArc &arc, Kind kind)
{
    switch (kind) {
    case Kind::Autori:
        return arc.TAutori;
    case Kind::Collane:
        return arc.TCollane;
    case Kind::Editori:
        return arc.TEditori;
    case Kind::Categorie:
        break;
    }
    return arc.TCategorie;
}

SqlTable &ListTable(TArc &arc, Kind kind)
{
    switch (kind) {
    case Kind::Autori:
        return arc.TAutoriAux;
    case Kind::Collane:
        return arc.TCollaneAux;
    case Kind::Editori:
        return arc.TEditoriAux;
    case Kind::Categorie:
        break;
    }
    return arc.TCategorieAux;
}

int Count(TArc &arc, Kind kind, const QVariant &id)
{
    if (id.isNull() || !arc.Connected())
        return 0;
    try {
        fb::Statement st(arc.TransFB, QStringLiteral("SELECT NUMERO FROM %1 WHERE ID = :ID").arg(StatisticsView(kind)));
        st.setParam(QStringLiteral("ID"), id.toInt());
        st.open();
        return st.fetch() ? st.value(0).toInt() : 0;
    } catch (const std::exception &) {
        // A count that cannot be read shows as none.
        return 0;
    }
}

namespace {

void run(TArc &arc, const QString &sql, int keep, int remove)
{
    fb::Statement st(arc.TransFB, sql);
    if (sql.contains(QLatin1String(":KEEP")))
        st.setParam(QStringLiteral("KEEP"), keep);
    if (sql.contains(QLatin1String(":DEL")))
        st.setParam(QStringLiteral("DEL"), remove);
    st.execute();
}

// An item holding both authors in the same role would end with the kept one
// twice: its link to the merged author goes instead of moving.
const char kDropDoubleAuthors[] =
    "DELETE FROM AUTORILIBRI D WHERE D.AUTORE = :DEL AND EXISTS (SELECT 1 FROM AUTORILIBRI K "
    "WHERE K.AUTORE = :KEEP AND K.LIBRO = D.LIBRO AND K.TIPO = D.TIPO)";

// Discount rows of the merged publisher or series move to the kept one; where
// the kept one has a row for the same pair already, that row keeps its discount
// and takes the other's count (the two count different items), and the other goes.
void moveDiscounts(TArc &arc, const QString &column, const QString &other, int keep, int remove)
{
    const QString pair = QStringLiteral("D.%1 = :DEL AND D.%2 = K.%2").arg(column, other);
    run(arc,
        QStringLiteral("UPDATE SCONTI K SET NUMLIBRI = COALESCE(K.NUMLIBRI, 0) + "
                       "(SELECT COALESCE(D.NUMLIBRI, 0) FROM SCONTI D WHERE %2) "
                       "WHERE K.%1 = :KEEP AND EXISTS (SELECT 1 FROM SCONTI D WHERE %2)")
            .arg(column, pair),
        keep, remove);
    run(arc,
        QStringLiteral("DELETE FROM SCONTI D WHERE D.%1 = :DEL AND EXISTS "
                       "(SELECT 1 FROM SCONTI K WHERE K.%1 = :KEEP AND K.%2 = D.%2)")
            .arg(column, other),
        keep, remove);
    run(arc, QStringLiteral("UPDATE SCONTI SET %1 = :KEEP WHERE %1 = :DEL").arg(column), keep, remove);
}

QString tableName(Kind kind)
{
    return PageCaption(kind).toUpper();
}

// What the user saved or is typing is committed on its own first, so that a
// failed merge takes back only the merge.
void commitPending(TArc &arc)
{
    for (DataSet *ds : arc.CatalogueDataSets())
        if (ds->Active() && ds->Editing())
            ds->Post();
    arc.TransFB.ensureStarted();
    arc.TransFB.commitRetaining();
}

// Runs every statement of the merge; throws on the first error.
void mergeRows(TArc &arc, Kind kind, int keep, int remove, bool deleteRemoved)
{
    const QString table = tableName(kind);
    {
        // By key, not through a data set: the page's table may be filtered.
        fb::Statement found(arc.TransFB, QStringLiteral("SELECT 1 FROM %1 WHERE ID = :ID").arg(table));
        found.setParam(QStringLiteral("ID"), keep);
        found.open();
        if (!found.fetch())
            throw DataError(QStringLiteral("%1 %2 non trovato.").arg(Singular(kind)).arg(keep));
    }
    if (kind == Kind::Autori)
        run(arc, QString::fromLatin1(kDropDoubleAuthors), keep, remove);
    else if (kind == Kind::Editori)
        moveDiscounts(arc, QStringLiteral("EDITORE"), QStringLiteral("COLLANA"), keep, remove);
    else if (kind == Kind::Collane)
        moveDiscounts(arc, QStringLiteral("COLLANA"), QStringLiteral("EDITORE"), keep, remove);
    run(arc, QString::fromLatin1(info(kind).update), keep, remove);
    if (deleteRemoved) {
        try {
            run(arc, QStringLiteral("DELETE FROM %1 WHERE ID = :DEL").arg(table), keep, remove);
        } catch (const std::exception &e) {
            if (ErrorText(e).contains(QLatin1String("violation of FOREIGN KEY constraint")))
                throw DataError(QStringLiteral("Non puoi cancellare un valore in uso!"));
            throw;
        }
    }
    run(arc, QStringLiteral("UPDATE %1 SET MODIFICATO = 1 WHERE ID = :KEEP").arg(table), keep, remove);
}

// The data sets that show what the merge changed read it again.
void rereadAfterMerge(TArc &arc, Kind kind)
{
    QList<DataSet *> sets{&Table(arc, kind), &ListTable(arc, kind)};
    if (kind == Kind::Autori)
        sets << &arc.TAutoriLibri;
    if (kind == Kind::Editori || kind == Kind::Collane)
        sets << &arc.QSconti << &arc.TSconti;
    for (DataSet *ds : sets) {
        try {
            if (ds->Active())
                ds->Refresh();
        } catch (const std::exception &) {
            // The merge is committed; a view that cannot be read again shows it at its next refresh.
        }
    }
}

} // namespace

bool Merge(TArc &arc, Kind kind, const QVariant &keep, const QVariant &remove, bool deleteRemoved)
{
    if (keep.isNull() || remove.isNull() || keep.toInt() == remove.toInt())
        return true;
    const auto fail = [](const QString &text) {
        userDialogs().message(QStringLiteral("Merge"), text, UserDialogs::Icon::Error, UserDialogs::Ok);
        return false;
    };
    try {
        commitPending(arc);
    } catch (const std::exception &e) {
        // Nothing of the merge has run yet; the user's edit stays open.
        return fail(QStringLiteral("Le modifiche in corso non sono state salvate, l'unione non è stata fatta: ") +
                    CommandFailure::Text(e));
    }
    try {
        ScopedMark noCommits(arc.SuspendCommits, true);
        fb::RetainingScope unit(arc.TransFB);
        mergeRows(arc, kind, keep.toInt(), remove.toInt(), deleteRemoved);
        unit.commit();
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Unione non fatta, nessun dato è stato cambiato: ") + CommandFailure::Text(e));
    }
    rereadAfterMerge(arc, kind);
    return true;
}

} // namespace LookupMerge
