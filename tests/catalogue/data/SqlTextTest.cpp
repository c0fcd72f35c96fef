// WHERE, ORDER BY and macro surgery on statement texts.
#include "catalogue/data/SqlText.h"

#include <gtest/gtest.h>

namespace {

// A statement with joins, a procedure taking :Modo, a macro line &PAROLE and a final ORDER BY; the
// tests cut it at ORDER BY to build their expected texts.
const char kBrowse[] = "SELECT \n  LIBRI.*,\n  CLN.NOME AS cCOLLANA\nFROM\n  LIBRI\n"
                       "  LEFT OUTER JOIN COLLANE CLN ON (LIBRI.COLLANA = CLN.ID)\n"
                       "  LEFT OUTER JOIN COMBINA_AUTORI(LIBRI.ID, :Modo, LIBRI.TIPO) ON (1=1)\n"
                       "&PAROLE\nORDER BY EDITORI.NOME, CLN.NOME, LIBRI.NUMCOLL";

// One table row: name prints on failure, in goes to the function, out is the expected result.
struct Case
{
    const char *name;
    QString in;
    QString out;
};

// addWhere puts the condition after the FROM part and before GROUP BY, ORDER BY or FOR UPDATE,
// joins an existing WHERE with AND, wraps an existing OR condition in parentheses, and ignores
// keywords in strings, comments and subqueries.
TEST(SqlText, AddWhereGoesAfterTheFromPartAndBeforeTheClausesThatFollow)
{
    const QString browse = QString::fromUtf8(kBrowse);
    // browseHead ends with the &PAROLE line, so the expected text puts WHERE after the macro and
    // before ORDER BY.
    const QString browseHead = browse.left(browse.indexOf("ORDER BY"));
    const Case cases[] = {
        {"plain", "SELECT * FROM T", "SELECT * FROM T WHERE STATO = 0"},
        {"before order", "SELECT * FROM T ORDER BY A", "SELECT * FROM T WHERE STATO = 0 ORDER BY A"},
        {"before group", "SELECT A, COUNT(*) FROM T GROUP BY A ORDER BY 2",
         "SELECT A, COUNT(*) FROM T WHERE STATO = 0 GROUP BY A ORDER BY 2"},
        {"joined with AND", "SELECT * FROM T WHERE A = 1\nORDER BY A", "SELECT * FROM T WHERE A = 1 AND STATO = 0\nORDER BY A"},
        {"OR gets parentheses", "SELECT * FROM T WHERE A = 1 OR B = 2", "SELECT * FROM T WHERE (A = 1 OR B = 2) AND STATO = 0"},
        {"subquery where untouched", "SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE Z = 1 ORDER BY Y)",
         "SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE Z = 1 ORDER BY Y) AND STATO = 0"},
        {"strings and comments skipped", "SELECT 'WHERE' AS W FROM T -- ORDER BY\nORDER BY 1",
         "SELECT 'WHERE' AS W FROM T -- ORDER BY\nWHERE STATO = 0\nORDER BY 1"},
        {"browse with macro", browse, browseHead + "WHERE STATO = 0\nORDER BY EDITORI.NOME, CLN.NOME, LIBRI.NUMCOLL"},
        {"lock clause", "SELECT NULL FROM SCONTI FOR UPDATE WITH LOCK",
         "SELECT NULL FROM SCONTI WHERE STATO = 0 FOR UPDATE WITH LOCK"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqltext::addWhere(c.in, "STATO = 0"), c.out) << c.name;
    // A new condition holding OR is wrapped in parentheses too, even when there is no WHERE yet.
    EXPECT_EQ(sqltext::addWhere("SELECT * FROM T", "A = 1 OR B = 2"), "SELECT * FROM T WHERE (A = 1 OR B = 2)");
}

// deleteWhere removes the outer WHERE with its condition up to the next clause; a WHERE inside a
// parenthesized subquery stays.
TEST(SqlText, DeleteWhereRemovesOnlyTheOuterClause)
{
    const Case cases[] = {
        {"links", "SELECT * FROM AUTORILIBRI\nINNER JOIN AUTORI ON (AUTORILIBRI.AUTORE = AUTORI.ID)\nWHERE LIBRO = :Libro\nORDER BY Tipo",
         "SELECT * FROM AUTORILIBRI\nINNER JOIN AUTORI ON (AUTORILIBRI.AUTORE = AUTORI.ID)\nORDER BY Tipo"},
        {"at the end", "SELECT * FROM T WHERE A = 1", "SELECT * FROM T"},
        {"none", "SELECT * FROM T ORDER BY A", "SELECT * FROM T ORDER BY A"},
        {"macro with its own WHERE", "SELECT * FROM T , (SELECT ID FROM U WHERE P = 3 GROUP BY ID) WHERE (T.ID = ID) ORDER BY 1",
         "SELECT * FROM T , (SELECT ID FROM U WHERE P = 3 GROUP BY ID) ORDER BY 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqltext::deleteWhere(c.in), c.out) << c.name;
    // Removed and rebuilt, as the browse list does it.
    const QString browse = QString::fromUtf8(kBrowse);
    // Two addWhere calls give one WHERE joined with AND; whereCondition returns the condition
    // without the keyword, and deleteWhere brings back the exact original text, line breaks
    // included.
    const QString twice = sqltext::addWhere(sqltext::addWhere(browse, "STATO = 0"), "(LIBRI.ID = FILTERED)");
    EXPECT_EQ(sqltext::whereCondition(twice), "STATO = 0 AND (LIBRI.ID = FILTERED)");
    EXPECT_EQ(sqltext::deleteWhere(twice), browse);
}

// setOrderBy replaces the list, removes the clause when given an empty list, appends one when
// absent, and keeps a ROWS clause that follows it.
TEST(SqlText, OrderByReplacedOrRemoved)
{
    const QString browse = QString::fromUtf8(kBrowse);
    EXPECT_EQ(sqltext::setOrderBy(browse, "5 DESC, 2"), browse.left(browse.indexOf("ORDER BY")) + "ORDER BY 5 DESC, 2");
    // With an empty list the newline before ORDER BY goes too, so the text ends right after the
    // macro line.
    EXPECT_EQ(sqltext::setOrderBy(browse, ""), browse.left(browse.indexOf("\nORDER BY")));
    EXPECT_EQ(sqltext::setOrderBy("SELECT * FROM T", "A"), "SELECT * FROM T ORDER BY A");
    EXPECT_EQ(sqltext::setOrderBy("SELECT * FROM T ORDER BY A ROWS 10", "B"), "SELECT * FROM T ORDER BY B ROWS 10");
    EXPECT_EQ(sqltext::orderBy(browse), "EDITORI.NOME, CLN.NOME, LIBRI.NUMCOLL");
}

TEST(SqlText, MacrosAndCount)
{
    const QString browse = QString::fromUtf8(kBrowse);
    EXPECT_EQ(sqltext::macroNames(browse), QStringList{"PAROLE"});
    // '&X' lies inside a string literal, so only Y counts as a macro.
    EXPECT_EQ(sqltext::macroNames("SELECT '&X' FROM T &Y"), QStringList{"Y"});
    const QString expanded = sqltext::expandMacros(browse, {{"PAROLE", " ,(SELECT 1 AS F FROM RDB$DATABASE) "}});
    // The macro's value takes exactly the place of &PAROLE, keeping the newlines around it.
    EXPECT_TRUE(expanded.contains("\n ,(SELECT 1 AS F FROM RDB$DATABASE) \nORDER BY"));
    // countStatement puts COUNT(*) in place of the select list and drops ORDER BY; with DISTINCT
    // it wraps the statement without ORDER BY in a derived table instead.
    EXPECT_EQ(sqltext::countStatement("SELECT A, B FROM T WHERE A = :P ORDER BY B"),
              "SELECT COUNT(*) FROM T WHERE A = :P");
    EXPECT_EQ(sqltext::countStatement("SELECT DISTINCT A FROM T ORDER BY A"),
              "SELECT COUNT(*) FROM (SELECT DISTINCT A FROM T)");
    // selectItems splits the list at top-level commas and gives each item's expression and alias;
    // the alias comes back upper case, cCOLLANA as CCOLLANA.
    const auto items = sqltext::selectItems(browse);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].expression, "LIBRI.*");
    EXPECT_EQ(items[1].expression, "CLN.NOME");
    EXPECT_EQ(items[1].alias, "CCOLLANA");
}

} // namespace
