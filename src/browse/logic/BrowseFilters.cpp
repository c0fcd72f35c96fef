/*
 * Builds the strings and values that the browse list's filters and row colouring use. Each
 * function maps its arguments to a result and keeps no state.
 */
#include "browse/logic/BrowseFilters.h"

namespace BrowseFilters {

QStringList StatusEntries(bool commerce)
{
    return {QStringLiteral("Tutti"),
            commerce ? QStringLiteral("Da vendere") : QStringLiteral("Archivio"),
            QStringLiteral("Prenotato"),
            QStringLiteral("Venduto"),
            QStringLiteral("Collezione"),
            QStringLiteral("Ricerca"),
            QStringLiteral("Nascosto"),
            QStringLiteral("Prestato"),
            QStringLiteral("Da vendere + Prenotato")};
}

QString StatusCondition(int index)
{
    // Entry 0 and anything below give no condition. Entry 8 takes states 0 and 1 together, the two
    // that entries 1 and 2 select. Any other entry N selects state N − 1, so 3 gives "STATO = 2".
    if (index <= 0)
        return QString();
    if (index == 8)
        return QStringLiteral("STATO <= 1");
    return QStringLiteral("STATO = ") + QString::number(index - 1);
}

KeywordFilter KeywordFilterFor(const QList<int> &ids, bool all)
{
    QString where, count, condition;
    // With ALL, the derived table counts the matching keyword rows per item, and the condition
    // keeps items whose count equals the number of IDs. For example, ids {4, 9} give "PAROLA = 4
    // OR PAROLA = 9" and "QUANTI = 2".
    if (all) {
        where = QStringLiteral(" WHERE ");
        for (int i = 0; i < ids.size(); ++i) {
            if (i > 0)
                where += QStringLiteral(" OR ");
            where += QStringLiteral("PAROLELIBRI.PAROLA = ") + QString::number(ids[i]);
        }
        count = QStringLiteral(", COUNT(ID) AS QUANTI");
        condition =
            QStringLiteral("(LIBRI.ID = FILTERED) AND (QUANTI = ") + QString::number(ids.size()) + QStringLiteral(")");
    } else {
        QStringList parts;
        for (int id : ids)
            parts << QString::number(id);
        where =
            QStringLiteral(" WHERE PAROLELIBRI.PAROLA IN (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
        condition = QStringLiteral("(LIBRI.ID = FILTERED)");
    }
    const QString macro = QStringLiteral(" ,(SELECT LIBRI.ID AS FILTERED") + count +
                          QStringLiteral(" FROM LIBRI INNER JOIN PAROLELIBRI ON (LIBRI.ID = PAROLELIBRI.LIBRO)") +
                          where + QStringLiteral(" GROUP BY ID) ");
    return {macro, condition};
}

QColor RowColor(int state)
{
    switch (state) {
    case 1:
        return QColor(0xE0, 0x60, 0x30);
    case 2:
        return QColor(0xC0, 0xDC, 0xC0);
    case 3:
        return QColor(0x80, 0x80, 0xFF);
    case 4:
        return QColor(0x80, 0xFF, 0x00);
    case 5:
        return QColor(0x80, 0xC0, 0x40);
    case 6:
        return QColor(0x20, 0xC0, 0xC0);
    default:
        return QColor();
    }
}

int SearchNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Surrounding spaces are ignored. Zero, negatives and any text toInt rejects, overflow
    // included, give 0; " 12 " gives 12 and "-3" gives 0.
    return ok && n > 0 ? n : 0;
}

} // namespace BrowseFilters
