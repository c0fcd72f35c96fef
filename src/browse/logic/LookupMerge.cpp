#include "browse/logic/LookupMerge.h"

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

QString PageCaption(Kind kind) { return QString::fromLatin1(info(kind).page); }
QString Singular(Kind kind) { return QString::fromLatin1(info(kind).singular); }
QString StatisticsView(Kind kind) { return QString::fromLatin1(info(kind).view); }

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
        fb::Statement st(arc.TransFB,
                         QStringLiteral("SELECT NUMERO FROM %1 WHERE ID = :ID").arg(StatisticsView(kind)));
        st.setParam(QStringLiteral("ID"), id.toInt());
        st.open();
        return st.fetch() ? st.value(0).toInt() : 0;
    } catch (const std::exception &) {
        // A count that cannot be read shows as none.
        return 0;
    }
}

bool Merge(TArc &arc, Kind kind, const QVariant &keep, const QVariant &remove, bool deleteRemoved)
{
    if (keep.isNull() || remove.isNull() || keep.toInt() == remove.toInt())
        return true;
    SqlTable &table = Table(arc, kind);
    try {
        {
            ScopedMark noCommits(arc.SuspendCommits, true);
            fb::RetainingScope unit(arc.TransFB);
            fb::Statement update(arc.TransFB, QString::fromLatin1(info(kind).update));
            update.setParam(QStringLiteral("KEEP"), keep.toInt());
            update.setParam(QStringLiteral("DEL"), remove.toInt());
            update.execute();
            if (!table.Active())
                table.Open();
            if (deleteRemoved && table.Locate(QStringLiteral("ID"), remove.toInt())) {
                table.Delete();
                // A refused deletion may have been reported and aborted quietly.
                if (table.Locate(QStringLiteral("ID"), remove.toInt()) &&
                    table.FieldByName(QStringLiteral("ID")).AsInteger() == remove.toInt())
                    throw DataError(QStringLiteral("Il valore da cancellare è ancora in uso: l'unione è stata annullata."));
            }
            if (!table.Locate(QStringLiteral("ID"), keep.toInt()))
                throw DataError(QStringLiteral("%1 %2 non trovato.").arg(Singular(kind)).arg(keep.toInt()));
            table.Edit();
            table.FieldByName(QStringLiteral("MODIFICATO")).SetAsInteger(1);
            table.Post();
            unit.commit();
        }
        return true;
    } catch (const std::exception &e) {
        try {
            if (table.State() != DataSetState::Browse && table.State() != DataSetState::Inactive)
                table.Cancel();
            table.Refresh();
        } catch (...) {
            // The error below is the one the user needs.
        }
        userDialogs().message(QStringLiteral("Merge"), ErrorText(e), UserDialogs::Icon::Error, UserDialogs::Ok);
        return false;
    }
}

} // namespace LookupMerge
