// The data module announces the tables each commit wrote, and the data sets
// reading them show the new rows without any writer naming them.
#include "support/ArcFixture.h"

#include <QCoreApplication>

namespace {

class TableChangesTest : public ArcFixture
{
protected:
    // Every announcement, in order.
    void watch(TArc &a)
    {
        QObject::connect(&a, &TArc::TablesChanged, &a, [this](const QSet<QString> &t) { announced << t; });
    }
    // Written behind the data sets' backs, as a writer does with its own statements.
    void write(const QString &sql)
    {
        fb::Statement(arc->TransFB, sql).execute();
        arc->TransFB.commitRetaining();
    }
    QList<QSet<QString>> announced;
};

TEST_F(TableChangesTest, EachCommitAnnouncesTheTablesItWrote)
{
    TArc &a = open();
    addItems(2);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Eco Umberto')");
    exec("INSERT INTO AUTORILIBRI (LIBRO, AUTORE, TIPO) VALUES (1, 1, 0)");
    watch(a);
    const struct
    {
        const char *sql;
        QSet<QString> tables;
    } cases[] = {
        {"INSERT INTO COLLANE (ID, NOME) VALUES (9, 'Oscar')", {"COLLANE"}},
        {"UPDATE LIBRI SET TITOLO = 'Nuovo' WHERE ID = 1", {"LIBRI"}},
        // What a procedure writes counts as well as what a statement does.
        {"EXECUTE PROCEDURE DUPLICA_LIBRI(1, 2)", {"AUTORILIBRI"}},
        {"DELETE FROM AUTORILIBRI WHERE LIBRO = 1", {"AUTORILIBRI"}},
        // Nothing written, nothing announced.
        {"SELECT COUNT(*) FROM LIBRI", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        announced.clear();
        fb::Statement st(a.TransFB, QString::fromLatin1(c.sql));
        st.returnsRows() ? st.open() : st.execute();
        st.close();
        a.TransFB.commitRetaining();
        if (c.tables.isEmpty()) {
            EXPECT_TRUE(announced.isEmpty());
        } else {
            ASSERT_EQ(announced.size(), 1);
            EXPECT_TRUE(announced[0].contains(c.tables)) << announced[0].values().join(',').toStdString();
        }
    }
    // The next commit announces only what was written since the last one.
    announced.clear();
    write("INSERT INTO EDITORI (ID, NOME) VALUES (50, 'Adelphi')");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0], QSet<QString>{QStringLiteral("EDITORI")});
}

TEST_F(TableChangesTest, EveryReaderOfAWrittenLookupTableShowsTheNewRowWhenNextUsed)
{
    TArc &a = open();
    const struct
    {
        const char *table, *insert;
    } cases[] = {
        {"AUTORI", "INSERT INTO AUTORI (ID, NOME) VALUES (901, 'Nuovo')"},
        {"EDITORI", "INSERT INTO EDITORI (ID, NOME) VALUES (901, 'Nuovo')"},
        {"COLLANE", "INSERT INTO COLLANE (ID, NOME) VALUES (901, 'Nuovo')"},
        {"CATEGORIE", "INSERT INTO CATEGORIE (ID, NOME) VALUES (901, 'Nuovo')"},
        {"LINGUE", "INSERT INTO LINGUE (ID, NOME) VALUES (901, 'Nuovo')"},
        {"FORMATI", "INSERT INTO FORMATI (ID, NOME) VALUES (901, 'Nuovo')"},
        {"SUPPORTI", "INSERT INTO SUPPORTI (ID, NOME) VALUES (901, 'Nuovo')"},
        {"TIPOAUDIO", "INSERT INTO TIPOAUDIO (ID, NOME) VALUES (901, 'Nuovo')"},
        {"PAROLE", "INSERT INTO PAROLE (ID, PAROLA) VALUES (901, 'Nuovo')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        write(QString::fromLatin1(c.insert));
        int readers = 0;
        // Whatever data set of the module reads the table, now or added later.
        for (DataSet *ds : a.AllDataSets()) {
            auto *t = dynamic_cast<SqlTable *>(ds);
            if (!t || t->TableName() != QLatin1String(c.table))
                continue;
            ++readers;
            ASSERT_TRUE(t->Active()) << t->Name().toStdString();
            EXPECT_TRUE(t->Locate(QStringLiteral("ID"), 901)) << t->Name().toStdString();
        }
        EXPECT_GE(readers, 1);
    }
    // A lookup field of the item reads through its table the same way.
    addItems(1);
    a.TLibri.Refresh();
    ASSERT_TRUE(a.TLibri.Locate(QStringLiteral("ID"), 1));
    write("UPDATE EDITORI SET NOME = 'Einaudi' WHERE ID = 1");
    EXPECT_EQ(a.TLibri.FieldByName(QStringLiteral("cEditore")).AsString(), QStringLiteral("Einaudi"));
}

TEST_F(TableChangesTest, ShownTablesAreReadAgainAtTheNextTurnOfTheEventLoop)
{
    TArc &a = open();
    exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Mondadori')");
    a.TEditori.Refresh();
    write("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'Adelphi')");
    QCoreApplication::processEvents();
    // Read as a grid reads its rows, without moving: the new first row is there.
    ASSERT_TRUE(a.TEditori.FetchTo(2));
    QString first;
    a.TEditori.WithRecord(1, [&] { first = a.TEditori.FieldByName(QStringLiteral("NOME")).AsString(); });
    EXPECT_EQ(first, QStringLiteral("Adelphi"));
}

TEST_F(TableChangesTest, ARowBeingEditedIsKeptAndReadAgainOnceSaved)
{
    TArc &a = open();
    addItems(5);
    a.TEditori.Refresh();
    ASSERT_TRUE(a.TEditori.Locate(QStringLiteral("ID"), 2));
    a.TEditori.Edit();
    a.TEditori.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Scritto dall'utente"));

    write("INSERT INTO EDITORI (ID, NOME) VALUES (90, 'Altro')");
    QCoreApplication::processEvents();

    // The user's edit is untouched; once saved, the table shows both rows.
    EXPECT_EQ(a.TEditori.State(), DataSetState::Edit);
    EXPECT_EQ(a.TEditori.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Scritto dall'utente"));
    a.TEditori.Post();
    EXPECT_TRUE(a.TEditori.Locate(QStringLiteral("ID"), 90));
    EXPECT_TRUE(a.TEditori.Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(a.TEditori.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Scritto dall'utente"));
}

} // namespace
