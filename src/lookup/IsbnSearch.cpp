/*
 * Finds, in ID order, the items whose stored ISBN matches the 13-digit or 10-digit form of the
 * typed ISBN, once hyphens and blanks are removed and letters upper-cased. Invalid input returns
 * no IDs without touching the database.
 */
#include "lookup/IsbnSearch.h"

#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "lookup/Isbn.h"

QList<int> IsbnSearch::items(TArc &arc, const QString &text)
{
    const Isbn isbn = Isbn::parse(text);
    if (!isbn.valid())
        return {};
    if (!arc.TransFB.isActive())
        arc.TransFB.start();
    // The typed text only ever reaches the statement as a parameter.
    fb::Statement st(arc.TransFB,
                     QStringLiteral("SELECT ID FROM LIBRI WHERE UPPER(REPLACE(REPLACE(ISBN, '-', ''), ' ', '')) "
                                    "IN (:A, :B) ORDER BY ID"));
    st.setParam(QStringLiteral("A"), isbn.isbn13());
    const QString ten = isbn.isbn10();
    // A 979 number has no 10-digit form, so B repeats the 13-digit form instead of matching items
    // with an empty ISBN.
    st.setParam(QStringLiteral("B"), ten.isEmpty() ? isbn.isbn13() : ten);
    st.open();
    QList<int> ids;
    while (st.fetch())
        ids.append(st.value(0).toInt());
    return ids;
}
