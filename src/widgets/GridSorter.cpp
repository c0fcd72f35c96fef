/*
 * Sorts a data set for a title click. Anything that is not an SqlQuery, and any data set in
 * InMemory mode, is sorted in memory. A query instead gets an ORDER BY built from the given
 * expressions, or else from the field's position in the select list. If that throws, the query
 * drops its ORDER BY and is re-opened if it was open.
 */
#include "widgets/GridSorter.h"

#include "catalogue/data/SqlQuery.h"

QString GridSorter::orderByPosition(const DataSet &dataSet, const QString &fieldName, bool descending)
{
    const Field *f = dataSet.FindField(fieldName);
    // Data fields come first and in the order of the select list.
    if (!f || f->Kind() != FieldKind::Data)
        return {};
    // Index is zero-based and ORDER BY positions are one-based, so the third data field sorted
    // descending gives "3 DESC".
    return QString::number(f->Index() + 1) + (descending ? QStringLiteral(" DESC") : QString());
}

bool GridSorter::sort(DataSet &dataSet, const QString &fieldName, bool descending, Mode mode,
                      const QStringList &expressions)
{
    auto *query = dynamic_cast<SqlQuery *>(&dataSet);
    if (!query || mode == Mode::InMemory) {
        dataSet.SortBy(fieldName, descending);
        return true;
    }
    dataSet.CheckBrowseMode();
    const bool wasActive = dataSet.Active();
    try {
        QStringList parts;
        for (const QString &e : expressions)
            parts << e + (descending ? QStringLiteral(" DESC") : QString());
        const QString order =
            parts.isEmpty() ? orderByPosition(dataSet, fieldName, descending) : parts.join(QStringLiteral(", "));
        if (order.isEmpty())
            throw DataError(QStringLiteral("Field '%1' not found").arg(fieldName));
        query->SetOrderBy(order);
        // Only a query that was open is re-opened; a closed one keeps the new order for its next
        // opening.
        if (wasActive)
            query->Open();
        return true;
    } catch (const std::exception &) {
        query->SetOrderBy(QString());
        if (wasActive)
            query->Open();
        return false;
    }
}
