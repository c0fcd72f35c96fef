// The browse statement opened key first: the same rows in the same order as
// the statement run as written, over a table of filters and orders; the
// count, Locate and bounded memory; one key moved, added or removed after a
// save without reading the list again.
#include "catalogue/data/KeyFirstQuery.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/data/SqlQuery.h"
#include "support/CatalogueFixture.h"

#include "catalogue/fb/FbStatement.h"

#include <QTimer>
#include <random>

namespace {

// A small catalogue with every state, null and shared sort values, several
// authors per item and keywords: enough rows for several pages.
class KeyFirstTest : public CatalogueFixture
{
protected:
    // 420 items make nine pages of 50.
    static constexpr int kItems = 420;
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The fixed seed gives the same data on every run, so failures repeat.
        std::mt19937 rng(7);
        // Returns a random integer from lo to hi inclusive.
        auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (int i = 1; i <= 6; ++i)
            exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (%1, 'Editore %2')").arg(i).arg(char('F' - i)));
        for (int i = 1; i <= 5; ++i)
            exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (%1, 'Collana %1')").arg(i));
        const char *names[] = {"Rossi Mario", "Bianchi Anna", "verdi luca", "De Luca Sara", "Conti Elena"};
        for (int i = 1; i <= 5; ++i)
            exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (%1, '%2')")
                     .arg(i)
                     .arg(QLatin1String(names[i - 1])));
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (%1, 'parola%1')").arg(i));
        // One prepared statement is run once per item, with LETTO and ANTOLOGIA fixed at 0.
        fb::Statement item(*tr, "INSERT INTO LIBRI (ID, TITOLO, EDITORE, COLLANA, NUMCOLL, STATO, TIPO, PREZZO, "
                                "VENDIDATA, LETTO, ANTOLOGIA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
        fb::Statement author(*tr, "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (?, ?, ?)");
        fb::Statement word(*tr, "INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (?, ?)");
        for (int id = 1; id <= kItems; ++id) {
            item.setParamAt(0, id);
            item.setParamAt(1, QStringLiteral("Titolo %1").arg(between(1, 60)));
            // A nullable column is null when its first draw is 0: about 1 in 7 for EDITORE, 1 in 4
            // for COLLANA and 1 in 3 for VENDIDATA.
            item.setParamAt(2, between(0, 6) == 0 ? QVariant() : QVariant(between(1, 6)));
            item.setParamAt(3, between(0, 3) == 0 ? QVariant() : QVariant(between(1, 5)));
            // NUMCOLL is stored as text.
            item.setParamAt(4, between(0, 5) == 0 ? QVariant() : QVariant(QString::number(between(1, 9))));
            item.setParamAt(5, between(0, 6));
            item.setParamAt(6, between(0, 7));
            item.setParamAt(7, between(0, 4) == 0 ? QVariant() : QVariant(between(100, 900) / 100.0));
            item.setParamAt(8, between(0, 2) == 0 ? QVariant() : QVariant(QDate(2030, 1, 1).addDays(between(0, 30))));
            item.execute();
            // Each item gets from 0 to 3 authors taken in rotation; the first has TIPO 0 and the
            // others 1. For example, ID 4 gets authors 1, 2 and 3.
            const int n = between(0, 3);
            for (int a = 0; a < n; ++a) {
                author.setParamAt(0, (id + a) % 5 + 1);
                author.setParamAt(1, id);
                author.setParamAt(2, a == 0 ? 0 : 1);
                author.execute();
            }
            // Multiples of 3 get keyword 1 or 2 depending on parity, and multiples of 5 get
            // keyword 3, so ID 30 has keywords 1 and 3 and ID 15 has keywords 2 and 3.
            if (id % 3 == 0) {
                word.setParamAt(0, id);
                word.setParamAt(1, id % 2 + 1);
                word.execute();
            }
            if (id % 5 == 0) {
                word.setParamAt(0, id);
                word.setParamAt(1, 3);
                word.execute();
            }
        }
        // Commits while keeping the transaction that the queries below run in.
        tr->commitRetaining();
    }

    struct Case
    {
        // where holds several conditions separated by '|'; empty strings mean no keywords, no
        // filter or the statement's own order.
        QString where, keywords, filter, order;
    };

    // Generic so that the same setup drives both the plain query and the key-first one.
    template <typename Q> void setUpQuery(Q &q, const Case &c)
    {
        q.ParamByName("Modo").SetAsInteger(0);
        // An empty keyword filter becomes a single space in the macro.
        q.MacroByName("PAROLE") = c.keywords.isEmpty() ? QStringLiteral(" ") : c.keywords;
        q.DeleteWhere();
        for (const QString &w : c.where.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            q.AddWhere(w);
        q.SetFilter(c.filter);
        // The order is set only when the case gives one, so the statement's own order applies
        // otherwise.
        if (!c.order.isEmpty())
            q.SetOrderBy(c.order);
    }

    // Every data field of every row, in order, as text.
    static QStringList rowsOf(DataSet &q)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (Field *f : q.Fields())
                if (f->Kind() == FieldKind::Data)
                    row << (f->IsNull() ? QStringLiteral("<null>") : f->AsVariant().toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // The statement as written, with the key last in its order so that equal sort values compare.
    QStringList reference(const Case &c)
    {
        SqlQuery q(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
        setUpQuery(q, c);
        q.SetOrderBy(q.OrderBy() + QStringLiteral(", LIBRI.ID"));
        q.Open();
        return rowsOf(q);
    }

    void setUpKeyFirst(KeyFirstQuery &k, const Case &c)
    {
        // Sets LIBRI.ID as the key column, read from the result's ID field.
        k.SetKeyColumn("LIBRI.ID", "ID");
        // Each optional join is added with the word that calls for it.
        for (const auto &j : catalogue_sql::BrowseOptionalJoins)
            k.AddOptionalJoin(QString::fromLatin1(j.join), {QString::fromLatin1(j.word)});
        // 50-row pages and at most 2 pages held give the limit of 100 loaded rows that the tests
        // check.
        k.SetPageSize(50);
        k.SetMaxPages(2);
        setUpQuery(k, c);
    }
};

TEST_F(KeyFirstTest, RowsAndOrderEqualTheStatementAsWritten)
{
    // orAny keeps the items having keyword 1 or 3. andAll counts per item how many of the two
    // match, so QUANTI = 2 means both.
    const QString orAny = " ,(SELECT LIBRI.ID AS FILTERED FROM LIBRI INNER JOIN PAROLELIBRI ON (LIBRI.ID = "
                          "PAROLELIBRI.LIBRO) WHERE PAROLELIBRI.PAROLA IN (1, 3) GROUP BY ID) ";
    const QString andAll = " ,(SELECT LIBRI.ID AS FILTERED, COUNT(ID) AS QUANTI FROM LIBRI INNER JOIN PAROLELIBRI ON "
                           "(LIBRI.ID = PAROLELIBRI.LIBRO) WHERE PAROLELIBRI.PAROLA = 1 OR PAROLELIBRI.PAROLA = 3 "
                           "GROUP BY ID) ";
    std::vector<Case> cases = {
        {"", "", "", ""},
        {"STATO <= 1", "", "", ""},
        {
            "STATO = 2",
            orAny,
            "",
            "",
        },
        {"STATO = 0|(LIBRI.ID = FILTERED)", orAny, "", ""},
        {"(LIBRI.ID = FILTERED) AND (QUANTI = 2)", andAll, "", ""},
        {"", "", "UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%ROSSI%'", ""},
        {"STATO = 3", "", "UPPER(LIBRI.TITOLO) LIKE '%1%' AND UPPER(EDITORI.NOME) LIKE '%D%'", ""},
        {"", "", "LIBRI.TIPO = 2", "4 DESC"},
        {"", "", "", "7"}, // a position
        {"", "", "", "CAUTORI"},
        {"", "", "", "CEDITORE DESC"}, // a select-list name
        {"", "", "", "8, 9 DESC"},     // NUMCOLL then ANNO
        {"STATO = 0", "", "", "CCOLLANA, PREZZO DESC"},
        {"", "", "", "LIBRI.VENDIDATA DESC"},
        {"LIBRI.ID < 0", "", "", ""}, // nothing
    };
    // Adds one case for each state value from 0 to 6.
    for (int s = 0; s <= 6; ++s)
        cases.push_back({QStringLiteral("STATO = %1").arg(s), "", "", ""});
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.where + " / " + c.filter + " / " + c.order));
        KeyFirstQuery k(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
        setUpKeyFirst(k, c);
        const QStringList want = reference(c);
        k.Open();
        EXPECT_EQ(k.RecordCount(), want.size());
        // Straight after Open, at most one page has been read.
        EXPECT_LE(k.LoadedRowCount(), 50);
        EXPECT_EQ(rowsOf(k), want);
        EXPECT_LE(k.LoadedRowCount(), 100); // two pages held at most
        // The key statement joins the authors only when the filter or the order mentions CAUTORI;
        // none of these cases needs TIPOAUDIO.
        const bool authors = (c.filter + c.order).contains("CAUTORI");
        EXPECT_EQ(k.KeySQL().contains("COMBINA_AUTORI"), authors);
        EXPECT_EQ(k.KeySQL().contains("TIPOAUDIO"), false);
    }
}

TEST_F(KeyFirstTest, LocateIsALookUpInTheKeysAndRowsReadBackByNumber)
{
    KeyFirstQuery k(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
    setUpKeyFirst(k, {"STATO <= 3", "", "", ""});
    const QStringList want = reference({"STATO <= 3", "", "", ""});
    k.Open();
    k.Last();
    const int lastId = k.FieldByName("ID").AsInteger();
    EXPECT_EQ(k.RecNo(), want.size());
    k.First();
    // Locating by key from the first row finds the last row's number without holding more than two
    // pages.
    ASSERT_TRUE(k.Locate("ID", lastId));
    EXPECT_EQ(k.RecNo(), want.size());
    EXPECT_LE(k.LoadedRowCount(), 100);
    EXPECT_FALSE(k.Locate("ID", 99999));
    // A key that is not a number finds nothing and leaves the cursor where it was.
    EXPECT_FALSE(k.Locate("ID", "abc"));
    EXPECT_EQ(k.RecNo(), want.size());
    // Any row by number: the page around it is read.
    k.WithRecord(123, [&] { EXPECT_EQ(k.FieldByName("ID").AsString(), want[122].section('|', 0, 0)); });
    // Other fields are searched row by row, through the pages.
    QString title;
    k.WithRecord(201, [&] { title = k.FieldByName("TITOLO").AsString(); });
    ASSERT_TRUE(k.Locate("TITOLO", title));
    EXPECT_EQ(k.FieldByName("TITOLO").AsString(), title);
}

TEST_F(KeyFirstTest, ASavedRowMovesComesOrGoesWithoutReadingTheListAgain)
{
    const Case byPublisher{"STATO = 0", "", "", ""};
    KeyFirstQuery k(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
    setUpKeyFirst(k, byPublisher);
    k.Open();
    // Refreshes one key, then compares the whole list and the count with a fresh run of the
    // statement.
    auto check = [&](const char *what, qint64 key) {
        SCOPED_TRACE(what);
        k.RefreshKey(key);
        EXPECT_EQ(rowsOf(k), reference(byPublisher));
        EXPECT_EQ(k.RecordCount(), reference(byPublisher).size());
    };
    k.First();
    const int firstId = k.FieldByName("ID").AsInteger();
    // Changes the first item's sort values, so its place in the list must change.
    exec(QStringLiteral("UPDATE LIBRI SET EDITORE = 1, COLLANA = 5, NUMCOLL = '9' WHERE ID = %1").arg(firstId));
    check("sort value changed", firstId);
    exec(QStringLiteral("UPDATE LIBRI SET TITOLO = 'Altro titolo' WHERE ID = %1").arg(firstId));
    check("sort value unchanged", firstId);
    // A new item with STATO 0 must appear, and after the update to STATO 2 it must leave.
    exec("INSERT INTO LIBRI (ID, TITOLO, EDITORE, STATO, TIPO) VALUES (1000, 'Nuovo', 3, 0, 0)");
    check("inserted", 1000);
    exec("UPDATE LIBRI SET STATO = 2 WHERE ID = 1000");
    check("left the filter", 1000);
    exec(QStringLiteral("DELETE FROM AUTORILIBRI WHERE LIBRO = %1").arg(firstId));
    exec(QStringLiteral("DELETE FROM LIBRI WHERE ID = %1").arg(firstId));
    check("deleted", firstId);
    // The cursor stays on its item when another one moves.
    k.SetRecNo(10);
    const int here = k.FieldByName("ID").AsInteger();
    k.Next();
    const int other = k.FieldByName("ID").AsInteger();
    // After returning to here, refreshing the next item, which moves because EDITORE becomes NULL,
    // must not take the cursor with it.
    ASSERT_TRUE(k.Locate("ID", here));
    exec(QStringLiteral("UPDATE LIBRI SET EDITORE = NULL WHERE ID = %1").arg(other));
    k.RefreshKey(other);
    EXPECT_EQ(k.FieldByName("ID").AsInteger(), here);
    EXPECT_EQ(rowsOf(k), reference(byPublisher));

    // Sorted by authors: a row whose authors change moves to its new place.
    const Case byAuthors{"", "", "", "CAUTORI DESC"};
    KeyFirstQuery a(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
    setUpKeyFirst(a, byAuthors);
    a.Open();
    a.First();
    const int top = a.FieldByName("ID").AsInteger();
    // The top item's authors are replaced by author 2 alone, so under CAUTORI DESC it must leave
    // the first place.
    exec(QStringLiteral("DELETE FROM AUTORILIBRI WHERE LIBRO = %1").arg(top));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (2, %1, 0)").arg(top));
    a.RefreshKey(top);
    EXPECT_EQ(rowsOf(a), reference(byAuthors));
    EXPECT_NE(rowsOf(a).first().section('|', 0, 0).toInt(), top);
}

TEST_F(KeyFirstTest, KeysReadOnAWorkerWhileEventsRunAndAStoppedRunLeavesTheConnectionUsable)
{
    // Seconds of engine work unless cancelled: the run is still going when the events come.
    const Case slow{"STATO = 2|(SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C) > 0", "", "", "CAUTORI"};
    const Case fast{"STATO <= 1", "", "", "CEDITORE DESC"};
    KeyFirstQuery k(tr.get(), QString::fromUtf8(catalogue_sql::Browse));
    setUpKeyFirst(k, slow);
    // Keys are read on a worker, and a delay of 0 makes OnLongRun report at once.
    k.SetBackgroundKeys(true);
    k.SetLongRunDelay(0);
    QStringList running;
    k.OnLongRun = [&](bool on) { running << (on ? "on" : "off"); };

    // Events run while the keys are read; a new statement cancels the run and starts over.
    bool sawOpening = false;
    // Runs from the event processing inside k.Open: it sees the query opening but not active, then
    // closes it and opens the fast case.
    QTimer::singleShot(0, [&] {
        sawOpening = k.Opening() && !k.Active();
        k.Close();
        setUpQuery(k, fast);
        k.Open();
    });
    k.Open();
    EXPECT_TRUE(sawOpening);
    // The long-run report starts with "on" and ends with "off".
    EXPECT_EQ(running.first(), "on");
    EXPECT_EQ(running.last(), "off");
    EXPECT_TRUE(rowsOf(k) == reference(fast));

    // A Close stops the opening; the connection serves the next statements.
    k.Close();
    setUpQuery(k, slow);
    // A Close from the event loop makes Open throw EAbort; the on and off reports still come in
    // pairs.
    QTimer::singleShot(0, [&] { k.Close(); });
    EXPECT_THROW(k.Open(), EAbort);
    EXPECT_FALSE(k.Active());
    EXPECT_FALSE(k.Opening());
    EXPECT_EQ(running.size() % 2, 0);
    setUpQuery(k, fast);
    k.Open();
    EXPECT_TRUE(rowsOf(k) == reference(fast));
}

} // namespace
