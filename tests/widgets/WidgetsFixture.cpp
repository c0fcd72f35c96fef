/*
 * Shared helpers for the widget tests. addAuthors inserts N authors through the fixture's open
 * transaction and commits with the transaction kept open. fillBooks gives an in-memory table four
 * typed columns and N rows, then leaves it on the first record.
 */
#include "WidgetsFixture.h"

#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"

void CatalogueTest::addAuthors(int n)
{
    // One parameterised statement is prepared and re-executed for every row.
    fb::Statement ins(*tr, "INSERT INTO AUTORI (ID, NOME) VALUES (?, ?)");
    for (int i = 1; i <= n; ++i) {
        ins.setParamAt(0, i);
        // Pads to five digits with zeros, so 7 becomes "Autore 00007" and names sort in ID order.
        ins.setParamAt(1, QStringLiteral("Autore %1").arg(i, 5, 10, QLatin1Char('0')));
        ins.execute();
    }
    // commitRetaining makes the rows permanent while keeping the transaction usable for the test.
    tr->commitRetaining();
}

void fillBooks(MemTable &t, int rows)
{
    t.AddField(QStringLiteral("ID"), FieldType::Integer);
    t.AddField(QStringLiteral("NOME"), FieldType::String, 40);
    t.AddField(QStringLiteral("PREZZO"), FieldType::Float).SetDisplayFormat(QStringLiteral("0.00"));
    t.AddField(QStringLiteral("DATA"), FieldType::Date);
    t.CreateDataSet();
    for (int i = 1; i <= rows; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        t.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Libro %1").arg(i));
        // Row i costs i × 1.5, so row 2 is 3, shown as "3.00" through the display format.
        t.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(i * 1.5);
        t.FieldByName(QStringLiteral("DATA")).SetAsDate(QDate(2031, 3, i));
        t.Post();
    }
    // Returns to record 1 so tests start from a known position.
    t.First();
}
