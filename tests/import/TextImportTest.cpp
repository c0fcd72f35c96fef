// The delimited-text import engine: reading and splitting lines, the
// destination list, and the import of a file as one unit.
#include "ImportFixture.h"

#include "catalogue/data/DataError.h"
#include "import/ImportDestinations.h"
#include "import/ImportText.h"
#include "import/TextImporter.h"

namespace {

using namespace importtext;

struct SplitCase
{
    const char *line;
    char sep;
    QStringList fields;
};

TEST(ImportSplit, FollowsTheSplittingRules)
{
    const SplitCase cases[] = {
        {"a;;c", ';', {"a", "", "c"}},
        {"a;b;", ';', {"a", "b"}},
        {";a", ';', {"", "a"}},
        {"", ';', {}},
        {"\"x;y \"\"q\"\"\";z", ';', {"x;y \"q\"", "z"}},
        {"\"\";b", ';', {"", "b"}},
        {"a,\"b,c\",d", ',', {"a", "b,c", "d"}},
        {"a;b,c", ',', {"a;b", "c"}},
        {"a\t\tb", '\t', {"a", "", "b"}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(SplitLine(QString::fromUtf8(c.line), QLatin1Char(c.sep)), c.fields) << c.line;
}

TEST(ImportSplit, TrimmingSparesTheTabSeparator)
{
    EXPECT_EQ(TrimLine(QStringLiteral(" \t a;b \x01"), QLatin1Char(';')), QStringLiteral("a;b"));
    const QString tabbed = TrimLine(QStringLiteral("\tb\tc\t "), QLatin1Char('\t'));
    EXPECT_EQ(SplitLine(tabbed, QLatin1Char('\t')), (QStringList{"", "b", "c"}));
}

TEST(ImportRead, LineEndsEncodingsAndTheLengthLimit)
{
    EXPECT_EQ(DecodeLines("h1;h2\r\na;b\rc;d\ne;f\r\n"), (QStringList{"h1;h2", "a;b", "c;d", "e;f"}));
    EXPECT_EQ(DecodeLines("h\n\nx"), (QStringList{"h", "", "x"}));
    EXPECT_EQ(DecodeLines("\xEF\xBB\xBFTITOLO\nCitt\xC3\xA0"), (QStringList{"TITOLO", QStringLiteral("Città")}));
    // Not valid UTF-8: the Windows code page.
    EXPECT_EQ(DecodeLines("TITOLO\nCitt\xE0 \x80"), (QStringList{"TITOLO", QStringLiteral("Città €")}));
    const QStringList lines = DecodeLines("H\n" + QByteArray(5000, 'x') + "\nend");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].size(), MaxLineLength);
    EXPECT_EQ(lines[2], QStringLiteral("end"));
    EXPECT_THROW(ReadLines(QStringLiteral("/nonexistent/file.csv")), DataError);
}

class TextImportTest : public ImportFixture
{
protected:
    TextImporter &load(const QByteArray &bytes, QChar sep = QLatin1Char(';'))
    {
        open(false);
        importer = std::make_unique<TextImporter>(*arc);
        EXPECT_EQ(importer->Load(writeFile(QStringLiteral("in.csv"), bytes), sep), TextImporter::LoadResult::Loaded);
        return *importer;
    }
    void map(const QStringList &choices)
    {
        ASSERT_EQ(importer->SetChoices(choices), TextImporter::MappingResult::Accepted);
    }
    std::unique_ptr<TextImporter> importer;
};

TEST_F(TextImportTest, DestinationsAndHeaderPreselection)
{
    open(false);
    const QStringList choices = importdest::Choices(*arc);
    ASSERT_FALSE(choices.isEmpty());
    EXPECT_EQ(choices.first(), QStringLiteral("(ignora)"));
    for (const char *offered : {"TITOLO", "EDITORE", "LINGUA", "TIPO", "STATO", "_Autore", "_Traduttore"})
        EXPECT_TRUE(choices.contains(QString::fromLatin1(offered))) << offered;
    // Keys, texts, marks, lookup twins and (outside commerce mode) commerce fields.
    for (const char *left : {"ID", "MODIFICATO", "TESTO", "UTENTE", "DATAMOD", "CEDITORE", "CCATEGORIA", "NOTE",
                             "VENDICHI", "CSCONTO"})
        EXPECT_FALSE(choices.contains(QString::fromLatin1(left))) << left;
    QStringList rest = choices.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(rest, sorted);

    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("titolo")), choices.indexOf(QStringLiteral("TITOLO")));
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("TITOLO")), choices.indexOf(QStringLiteral("TITOLO")));
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("Autore")), -1);
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("_traduttore")), choices.indexOf(QStringLiteral("_Traduttore")));

    prefs().Commercio = true;
    EXPECT_TRUE(importdest::Choices(*arc).contains(QStringLiteral("VENDICHI")));
    // The discount is a read-only lookup: nothing mapped to it could be stored.
    EXPECT_FALSE(importdest::Choices(*arc).contains(QStringLiteral("CSCONTO")));
}

TEST_F(TextImportTest, RefusesMissingFilesAndFilesWithoutData)
{
    open(false);
    TextImporter t(*arc);
    EXPECT_EQ(t.Load(dir.file(QStringLiteral("absent.csv")), QLatin1Char(';')), TextImporter::LoadResult::FileNotFound);
    EXPECT_EQ(t.Load(writeFile(QStringLiteral("h.csv"), "TITOLO;ANNO\r\n"), QLatin1Char(';')), TextImporter::LoadResult::NoData);
    EXPECT_EQ(t.Load(writeFile(QStringLiteral("e.csv"), ""), QLatin1Char(';')), TextImporter::LoadResult::NoData);
}

TEST_F(TextImportTest, TwoColumnsOnOneFieldAreRefusedTwoOnOneRoleAccepted)
{
    load("A;B;C\nx;y;z\n");
    EXPECT_EQ(importer->SetChoices({"TITOLO", "TITOLO", "(ignora)"}), TextImporter::MappingResult::SameField);
    EXPECT_EQ(importer->SetChoices({"TITOLO", "_Autore", "_Autore"}), TextImporter::MappingResult::Accepted);
    EXPECT_EQ(importer->Mapping()[1].Kind, 1);
    EXPECT_EQ(importer->Mapping()[1].AuthorType, 0);
    EXPECT_EQ(importer->Mapping()[2].FieldName, QStringLiteral("Autore"));
}

TEST_F(TextImportTest, ImportsItemsWithFieldsAuthorsAndCodedTexts)
{
    open(false);
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (50, 'MARIO ROSSI')"));
    exec(QStringLiteral("SET GENERATOR AUTORI_ID_GEN TO 50"));
    arc.reset();
    load("TITOLO;Autore1;Autore2;Tipo;ANNO;Prezzo\n"
         "Primo;Mario Rossi;Anna Verdi;film;1946;12\n"
         ";anna verdi;;;;\n"
         "Terzo;;;;\n");
    map({"TITOLO", "_Autore", "_Autore", "TIPO", "ANNO", "(ignora)"});
    EXPECT_EQ(importer->Import(nullptr), 3);

    EXPECT_EQ(count(QStringLiteral("LIBRI")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("_"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO FROM LIBRI WHERE ID = 1")).toInt(), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(ANNO) FROM LIBRI WHERE ID = 1")), QStringLiteral("1946"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT PREZZO FROM LIBRI WHERE ID = 1")).isNull());
    // Reused across case; one new author for both spellings of Anna Verdi.
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 2);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1 AND TIPO = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = 50")), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORI WHERE NOME = 'Anna Verdi' AND MODIFICATO = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE MODIFICATO = 1")), 3);
    // The data module's lookups see the new author.
    EXPECT_TRUE(arc->TAutori.Locate(QStringLiteral("NOME"), QStringLiteral("Anna Verdi")));
}

TEST_F(TextImportTest, RepeatedValuesComeFirstAndColumnsOverride)
{
    load("TITOLO;STATO\nUno;\nDue;Venduto\n");
    map({"TITOLO", "STATO"});
    RepeatDefaults rep;
    rep.Stato = 3;
    rep.Posizione = QStringLiteral("S1");
    rep.Autore[0] = 0;
    EXPECT_EQ(importer->Import(&rep), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATO FROM LIBRI WHERE TITOLO = 'Uno'")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATO FROM LIBRI WHERE TITOLO = 'Due'")).toInt(), 2);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE POSIZIONE = 'S1'")), 2);
}

TEST_F(TextImportTest, AnUnknownCodedTextLeavesNothingOfTheFile)
{
    open(false);
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (1, 'Prima', 0, 0)"));
    arc.reset();
    load("TITOLO;Autore;TIPO\nUno;Nuovo Autore;Libro\nDue;Altro Autore;Film\nTre;;Romanzo\nQuattro;;Libro\n");
    map({"TITOLO", "_Autore", "TIPO"});
    try {
        importer->Import(nullptr);
        FAIL() << "an unknown kind was accepted";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Romanzo")));
    }
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 1);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = '_'")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI")), 0);
    // The data module is usable afterwards and shows no trace either.
    arc->TLibri.Refresh();
    EXPECT_EQ(arc->TLibri.RecordCount(), 1);
    EXPECT_FALSE(arc->SuspendCommits);
    EXPECT_FALSE(arc->SuspendAfterPost);
}

TEST_F(TextImportTest, AbortLeavesNothing)
{
    QByteArray file = "TITOLO;Autore\n";
    for (int i = 0; i < 120; ++i)
        file += "Libro " + QByteArray::number(i) + ";Autore " + QByteArray::number(i % 7) + "\n";
    load(file);
    map({"TITOLO", "_Autore"});
    importer->OnLine = [&](int line) {
        if (line == 99)
            importer->Aborted = true;
    };
    EXPECT_THROW(importer->Import(nullptr), EAbort);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 0);
    // A second run imports the whole file.
    importer->OnLine = nullptr;
    EXPECT_EQ(importer->Import(nullptr), 120);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 120);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 7);
}

TEST_F(TextImportTest, Windows1252FileAndLongLines)
{
    load("TITOLO;CONDIZIONI\nCitt\xE0 aperta;" + QByteArray(5000, 'c') + "\n");
    map({"TITOLO", "CONDIZIONI"});
    EXPECT_EQ(importer->Row(0)[1].size(), MaxLineLength - int(QStringLiteral("Città aperta;").size()));
    // The column holds 250 characters: the rest of a long value is an error of the line.
    EXPECT_THROW(importer->Import(nullptr), std::exception);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 0);
    load("TITOLO\nCitt\xE0 aperta\n");
    map({"TITOLO"});
    EXPECT_EQ(importer->Import(nullptr), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI")), QStringLiteral("Città aperta"));
}

} // namespace
