#pragma once
// The data module on a fresh catalogue holding a few items with the values
// the export changes on the way (series numbers, combined authors, kinds).
#include "support/ArcFixture.h"

class ExportFixture : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        open(false);
    }
    // Items 1-4 in browse order (publisher P1..P4): series numbers "7", "12a",
    // none and "1234"; item 1 by Rossi translated by Bianchi, item 2 by Verdi
    // alone; item 3 a film, sold; item 4 reserved with a price.
    void addItems()
    {
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Rossi')"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (2, 'Bianchi')"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (3, 'Verdi')"));
        const struct
        {
            int id;
            const char *numcoll;
            int tipo, stato;
            const char *prezzo;
        } items[] = {{1, "'7'", 0, 0, "NULL"},
                     {2, "'12a'", 0, 0, "NULL"},
                     {3, "NULL", 2, 2, "NULL"},
                     {4, "'1234'", 0, 1, "1234.5"}};
        for (const auto &i : items) {
            exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (%1, 'P%1')").arg(i.id));
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, NUMCOLL, PREZZO, MODIFICATO) "
                                "VALUES (%1, 'T%1', %2, %3, %1, %4, %5, 0)")
                     .arg(i.id)
                     .arg(i.tipo)
                     .arg(i.stato)
                     .arg(QString::fromLatin1(i.numcoll), QString::fromLatin1(i.prezzo)));
        }
        exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"));
        exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (2, 1, 2)"));
        exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (3, 2, 0)"));
    }
    // IDs of the browse query's rows, in order, and the current one.
    QList<int> browseIds()
    {
        QList<int> ids;
        DataSet &v = arc->Varnok;
        if (!v.Active())
            return ids;
        const int at = v.RecNo();
        for (v.First(); !v.Eof(); v.Next())
            ids << v.FieldByName(QStringLiteral("ID")).AsInteger();
        v.SetRecNo(at);
        return ids;
    }
    int currentId() { return arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(); }
};

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
