// The delimited-text import engine: reading and splitting lines, the
// destination list, and the import of a file as one unit.
#include "ImportFixture.h"

#include "catalogue/data/DataError.h"
#include "import/ImportDestinations.h"
#include "import/ImportText.h"
#include "import/TextImporter.h"

namespace {

using namespace importtext;

// One case: a line, its separator, and the fields SplitLine should return.
struct SplitCase
{
    const char *line;
    char sep;
    QStringList fields;
};

TEST(ImportSplit, FollowsTheSplittingRules)
{
    // A trailing separator adds no empty field, but a leading one does. An empty line has no
    // fields. Inside quotes the separator is text and a doubled quote is one quote. Only the
    // chosen separator splits a line.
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
    // When tab is not the separator, TrimLine drops blanks, tabs and control characters at both
    // ends.
    EXPECT_EQ(TrimLine(QStringLiteral(" \t a;b \x01"), QLatin1Char(';')), QStringLiteral("a;b"));
    // With tab as the separator the tabs stay. The leading tab yields an empty first field, the
    // tab after "c" ends the line and adds nothing, and only the final blank is dropped.
    const QString tabbed = TrimLine(QStringLiteral("\tb\tc\t "), QLatin1Char('\t'));
    EXPECT_EQ(SplitLine(tabbed, QLatin1Char('\t')), (QStringList{"", "b", "c"}));
}

// A raw file, the records it should yield, and the file line on which each record starts.
struct RecordCase
{
    const char *name;
    QByteArray bytes;
    QStringList records;
    QList<int> firstLines;
};

TEST(ImportRead, RecordsEndAtLineEndsOutsideQuotedFields)
{
    const RecordCase cases[] = {
        {"CR LF, CR and LF; a final break adds nothing",
         "h1;h2\r\na;b\rc;d\ne;f\r\n",
         {"h1;h2", "a;b", "c;d", "e;f"},
         {1, 2, 3, 4}},
        {"an empty line is a record", "h\n\nx", {"h", "", "x"}, {1, 2, 3}},
        {"quoted fields hold line breaks and doubled quotes",
         "T;A\n\"uno\ndue\";x\n\"tre \"\"q\"\"\r\nquattro\";y\nz;w",
         {"T;A", "\"uno\ndue\";x", "\"tre \"\"q\"\"\r\nquattro\";y", "z;w"},
         {1, 2, 4, 6}},
        {"a quote after blanks still opens the first field",
         "T\n  \"a\nb\";c\nd",
         {"T", "  \"a\nb\";c", "d"},
         {1, 2, 4}},
        {"a quote inside an unquoted field is a character", "T\nab\"c;d\ne", {"T", "ab\"c;d", "e"}, {1, 2, 3}},
        {"a quoted separator is no field end", "T\n\"a;\nb\";c", {"T", "\"a;\nb\";c"}, {1, 2}},
    };
    for (const RecordCase &c : cases) {
        const Text t = DecodeRecords(c.bytes, QLatin1Char(';'));
        EXPECT_EQ(t.records, c.records) << c.name;
        EXPECT_EQ(t.firstLines, c.firstLines) << c.name;
    }
    // Records keep their quotes; only TrimLine followed by SplitLine removes them and turns
    // doubled quotes into single ones.
    const Text t = DecodeRecords("T;A\n\"uno\ndue\";\"x \"\"y\"\"\"\n", QLatin1Char(';'));
    EXPECT_EQ(SplitLine(TrimLine(t.records[1], QLatin1Char(';')), QLatin1Char(';')),
              (QStringList{"uno\ndue", "x \"y\""}));
}

TEST(ImportRead, AQuoteNeverClosedNamesItsLine)
{
    try {
        DecodeRecords("T;A\nuno;due\n\"tre;quattro\ncinque;sei\n", QLatin1Char(';'));
        FAIL() << "an unclosed quote was read";
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("riga 3: virgolette aperte e mai chiuse"));
    }
}

TEST(ImportRead, EncodingIsDecidedFromTheWholeFileAndBadLinesAreNamed)
{
    const QByteArray utf8 = "TITOLO\nCitt\xC3\xA0\nCitt\xC3\xA0 \xFF\nCitt\xC3\xA0\n";
    Text t = DecodeRecords(utf8, QLatin1Char(';'));
    EXPECT_EQ(t.encoding, Encoding::Utf8);
    EXPECT_EQ(t.records[1], QStringLiteral("Città"));
    EXPECT_EQ(t.records[3], QStringLiteral("Città"));
    EXPECT_EQ(t.invalidLines, QList<int>{3});
    // The user's choice wins over the guess.
    t = DecodeRecords(utf8, QLatin1Char(';'), Encoding::Windows1252);
    EXPECT_EQ(t.records[1], QStringLiteral("CittÃ\u00A0"));
    // Windows-1252 throughout; a BOM is no text.
    t = DecodeRecords("TITOLO\nCitt\xE0 \x80\n", QLatin1Char(';'));
    EXPECT_EQ(t.encoding, Encoding::Windows1252);
    EXPECT_EQ(t.records[1], QStringLiteral("Città €"));
    EXPECT_TRUE(t.invalidLines.isEmpty());
    // A leading byte-order mark is dropped instead of joining the first header.
    EXPECT_EQ(DecodeRecords("\xEF\xBB\xBFTITOLO\nx", QLatin1Char(';')).records.first(), QStringLiteral("TITOLO"));
    // A missing path throws DataError from ReadRecords.
    EXPECT_THROW(ReadRecords(QStringLiteral("/nonexistent/file.csv"), QLatin1Char(';')), DataError);
}

TEST(ImportRead, LongRecordsAreCutAfterTheLimit)
{
    // A 5000-character record is cut to MaxLineLength, and its remainder does not become a record
    // of its own: the next line still reads "end".
    const Text t = DecodeRecords("H\n" + QByteArray(5000, 'x') + "\nend", QLatin1Char(';'));
    ASSERT_EQ(t.records.size(), 3);
    EXPECT_EQ(t.records[1].size(), MaxLineLength);
    EXPECT_EQ(t.records[2], QStringLiteral("end"));
}

TEST(ImportNumbers, PointsGroupThousandsOnlyWhereTheyCan)
{
    // "0.500" reads 0.5, but "12.500" reads 12500 and "1.234.567" groups twice. When a comma is
    // present, the points group and the comma is the decimal mark. "12.5" and "3.14159" are
    // decimals, and blanks around a number are ignored. Irregular groups, mixed marks after a
    // comma, exponents, letters and the empty text all fail.
    const struct
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"0.500", true, 0.5},       {"12.500", true, 12500}, {"1.234.567", true, 1234567},
        {"1.234,5", true, 1234.5},  {"12,5", true, 12.5},    {"12.5", true, 12.5},
        {"3.14159", true, 3.14159}, {"-0,25", true, -0.25},  {" 42 ", true, 42},
        {",5", true, 0.5},          {"1.2.3", false, 0},     {"12.50,1", false, 0},
        {"abc", false, 0},          {"", false, 0},          {"1e5", false, 0},
    };
    for (const auto &c : cases) {
        // -1 marks an untouched value; the value is compared only when reading succeeds.
        double v = -1;
        EXPECT_EQ(ReadNumber(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// Each load opens the catalogue, replaces both the importer and in.csv, and expects the file to
// load. map asserts that the column choices are accepted.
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
    // The list starts with "(ignora)" and offers plain fields alongside author roles prefixed with
    // an underscore.
    const QStringList choices = importdest::Choices(*arc);
    ASSERT_FALSE(choices.isEmpty());
    EXPECT_EQ(choices.first(), QStringLiteral("(ignora)"));
    for (const char *offered : {"TITOLO", "EDITORE", "LINGUA", "TIPO", "STATO", "_Autore", "_Traduttore"})
        EXPECT_TRUE(choices.contains(QString::fromLatin1(offered))) << offered;
    // Keys, texts, marks, lookup twins and (outside commerce mode) commerce fields.
    for (const char *left : {"ID", "MODIFICATO", "TESTO", "UTENTE", "DATAMOD", "CEDITORE", "CCATEGORIA", "NOTE",
                             "VENDICHI", "CSCONTO"})
        EXPECT_FALSE(choices.contains(QString::fromLatin1(left))) << left;
    // Apart from that first entry, the list is sorted ignoring case.
    QStringList rest = choices.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(rest, sorted);

    // Preselect matches a header to an entry ignoring case. "Autore" lacks the underscore of the
    // role entry, so it matches nothing.
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("titolo")), choices.indexOf(QStringLiteral("TITOLO")));
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("TITOLO")), choices.indexOf(QStringLiteral("TITOLO")));
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("Autore")), -1);
    EXPECT_EQ(importdest::Preselect(choices, QStringLiteral("_traduttore")), choices.indexOf(QStringLiteral("_Traduttore")));

    // Turning on Commercio adds the commerce field VENDICHI.
    prefs().Commercio = true;
    EXPECT_TRUE(importdest::Choices(*arc).contains(QStringLiteral("VENDICHI")));
    // The discount is a read-only lookup: nothing mapped to it could be stored.
    EXPECT_FALSE(importdest::Choices(*arc).contains(QStringLiteral("CSCONTO")));
}

TEST_F(TextImportTest, RefusesMissingFilesAndFilesWithoutData)
{
    open(false);
    TextImporter t(*arc);
    // A missing file gives FileNotFound; a header alone or an empty file gives NoData.
    EXPECT_EQ(t.Load(dir.file(QStringLiteral("absent.csv")), QLatin1Char(';')), TextImporter::LoadResult::FileNotFound);
    EXPECT_EQ(t.Load(writeFile(QStringLiteral("h.csv"), "TITOLO;ANNO\r\n"), QLatin1Char(';')), TextImporter::LoadResult::NoData);
    EXPECT_EQ(t.Load(writeFile(QStringLiteral("e.csv"), ""), QLatin1Char(';')), TextImporter::LoadResult::NoData);
}

TEST_F(TextImportTest, TwoColumnsOnOneFieldAreRefusedTwoOnOneRoleAccepted)
{
    load("A;B;C\nx;y;z\n");
    // Two columns on the same field are refused, while two on the author role are accepted; each
    // such entry keeps Kind 1, AuthorType 0 and the field name "Autore".
    EXPECT_EQ(importer->SetChoices({"TITOLO", "TITOLO", "(ignora)"}), TextImporter::MappingResult::SameField);
    EXPECT_EQ(importer->SetChoices({"TITOLO", "_Autore", "_Autore"}), TextImporter::MappingResult::Accepted);
    EXPECT_EQ(importer->Mapping()[1].Kind, 1);
    EXPECT_EQ(importer->Mapping()[1].AuthorType, 0);
    EXPECT_EQ(importer->Mapping()[2].FieldName, QStringLiteral("Autore"));
}

TEST_F(TextImportTest, ImportsItemsWithFieldsAuthorsAndCodedTexts)
{
    open(false);
    // Seeds an author stored in upper case with ID 50 and sets the generator to 50, so new authors
    // get later IDs. The data module is dropped before load opens the catalogue again.
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (50, 'MARIO ROSSI')"));
    exec(QStringLiteral("SET GENERATOR AUTORI_ID_GEN TO 50"));
    arc.reset();
    // The second line has no title and the third has fewer fields than the header; both still
    // import.
    load("TITOLO;Autore1;Autore2;Tipo;ANNO;Prezzo\n"
         "Primo;Mario Rossi;Anna Verdi;film;1946;12\n"
         ";anna verdi;;;;\n"
         "Terzo;;;;\n");
    map({"TITOLO", "_Autore", "_Autore", "TIPO", "ANNO", "(ignora)"});
    // Import returns the count of items, 3. The missing title is stored as "_", "film" becomes
    // TIPO 2, and the ignored price stays null.
    EXPECT_EQ(importer->Import(nullptr), 3);

    EXPECT_EQ(count(QStringLiteral("LIBRI")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("_"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO FROM LIBRI WHERE ID = 1")).toInt(), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(ANNO) FROM LIBRI WHERE ID = 1")), QStringLiteral("1946"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT PREZZO FROM LIBRI WHERE ID = 1")).isNull());
    // Reused across case; one new author for both spellings of Anna Verdi.
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 2);
    // Book 1 links its two authors with type 0, one of them the seeded author 50; book 2 links
    // only the new author.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1 AND TIPO = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = 50")), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 2")), 1);
    // New authors and new books are marked MODIFICATO = 1.
    EXPECT_EQ(count(QStringLiteral("AUTORI WHERE NOME = 'Anna Verdi' AND MODIFICATO = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE MODIFICATO = 1")), 3);
    // The data module's lookups see the new author.
    EXPECT_TRUE(arc->TAutori.Locate(QStringLiteral("NOME"), QStringLiteral("Anna Verdi")));
}

TEST_F(TextImportTest, RepeatedValuesComeFirstAndColumnsOverride)
{
    load("TITOLO;STATO\nUno;\nDue;Venduto\n");
    map({"TITOLO", "STATO"});
    // The defaults set STATO 3 and POSIZIONE S1 on every line. The empty STATO of "Uno" keeps 3,
    // while "Venduto" in "Due" gives 2.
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
    // One book exists before the import, so the count after the failure must stay at 1.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (1, 'Prima', 0, 0)"));
    arc.reset();
    // "Romanzo" on the fourth line is no known kind. The lines before it bring new authors, yet
    // after the error none of their rows remain.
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
    // Without the callback, a second Import on the same importer loads all 120 books and creates
    // each of the 7 authors once.
    EXPECT_EQ(importer->Import(nullptr), 120);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 120);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 7);
}

TEST_F(TextImportTest, Windows1252FileAndLongLines)
{
    // The accented byte in the title decodes as Windows-1252. The 5000-character field is cut so
    // that the whole record is MaxLineLength long, which leaves the field MaxLineLength minus the
    // 13 characters of "Città aperta;".
    load("TITOLO;CONDIZIONI\nCitt\xE0 aperta;" + QByteArray(5000, 'c') + "\n");
    map({"TITOLO", "CONDIZIONI"});
    EXPECT_EQ(importer->Row(0)[1].size(), MaxLineLength - int(QStringLiteral("Città aperta;").size()));
    // The column holds 250 characters: the rest of a long value is an error of the line.
    EXPECT_THROW(importer->Import(nullptr), std::exception);
    // The failure leaves no book behind.
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 0);
    // A new load of a short Windows-1252 file imports and stores the accented title.
    load("TITOLO\nCitt\xE0 aperta\n");
    map({"TITOLO"});
    EXPECT_EQ(importer->Import(nullptr), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI")), QStringLiteral("Città aperta"));
}

TEST_F(TextImportTest, QuotedLineBreaksKeepOneItemPerRecord)
{
    // Five file lines after the header hold three records, whose quoted fields carry line breaks,
    // separators and doubled quotes.
    load("TITOLO;CONDIZIONI;ANNO\n"
         "\"Primo\";\"buono,\nsottolineato\";1990\n"
         "\"Il \"\"Secondo\"\"\";\"a;b\r\nc\";1991\n"
         "Terzo;;1992\n");
    map({"TITOLO", "CONDIZIONI", "ANNO"});
    // LineCount counts records, not file lines.
    EXPECT_EQ(importer->LineCount(), 3);
    EXPECT_EQ(importer->Import(nullptr), 3);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT CONDIZIONI FROM LIBRI WHERE TITOLO = 'Primo'")),
              QStringLiteral("buono,\nsottolineato"));
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(ANNO) FROM LIBRI WHERE TITOLO = 'Il \"Secondo\"'")),
              QStringLiteral("1991"));
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(ANNO) FROM LIBRI WHERE TITOLO = 'Terzo'")), QStringLiteral("1992"));
}

TEST_F(TextImportTest, NumbersYesNoTextsAndLookupNamesAreReadAsABooksellerWritesThem)
{
    open(false);
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (7, 'Adelphi')"));
    exec(QStringLiteral("SET GENERATOR EDITORI_ID_GEN TO 7"));
    arc.reset();
    // Prices mix grouping points with decimal commas; yes/no words vary in form and case; names
    // repeat with different case and surrounding blanks.
    load("TITOLO;PREZZO;ANTOLOGIA;Editore;Collana;Categoria;Autore\n"
         "Uno;0.500;Sì;adelphi;Gialli;Romanzi; Mario Rossi\n"
         "Due;12.500;no;Nuovo Editore;gialli;;Mario Rossi \n"
         "Tre;1.234,5;VERO;ADELPHI;;romanzi;mario rossi\n"
         "Quattro;12,5;falso;;;;\n");
    map({"TITOLO", "PREZZO", "ANTOLOGIA", "EDITORE", "COLLANA", "CATEGORIA", "_Autore"});
    EXPECT_EQ(importer->Import(nullptr), 4);
    const auto price = [&](const char *title) {
        return scalar(QStringLiteral("SELECT PREZZO FROM LIBRI WHERE TITOLO = '%1'").arg(QLatin1String(title)))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(price("Uno"), 0.5);
    EXPECT_DOUBLE_EQ(price("Due"), 12500);
    EXPECT_DOUBLE_EQ(price("Tre"), 1234.5);
    EXPECT_DOUBLE_EQ(price("Quattro"), 12.5);
    // "Sì" and "VERO" read as yes; "no" and "falso" read as no.
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE ANTOLOGIA = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE ANTOLOGIA = 0")), 2);
    // Names found ignoring case, the missing ones made once.
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE EDITORE = 7")), 2);
    EXPECT_EQ(count(QStringLiteral("EDITORI")), 2);
    EXPECT_EQ(count(QStringLiteral("EDITORI WHERE NOME = 'Nuovo Editore' AND MODIFICATO = 1")), 1);
    // "Gialli" and "gialli" give one series shared by two books, and "Romanzi" and "romanzi" give
    // one category.
    EXPECT_EQ(count(QStringLiteral("COLLANE")), 1);
    EXPECT_EQ(count(QStringLiteral("LIBRI L JOIN COLLANE C ON C.ID = L.COLLANA WHERE C.NOME = 'Gialli'")), 2);
    EXPECT_EQ(count(QStringLiteral("CATEGORIE")), 1);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE CATEGORIA IS NOT NULL")), 2);
    // Blanks around a name make no second author.
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT NOME FROM AUTORI")), QStringLiteral("Mario Rossi"));
    // Three lines name the one author, so there are three links.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI")), 3);
}

TEST_F(TextImportTest, AnErrorNamesTheFilesLineAndTheColumn)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList map;
        const char *expected;
    } cases[] = {
        {"a title too long, after a record of two lines",
         "TITOLO;CONDIZIONI\nUno;\"a\nb\"\nDue;x\n" + QByteArray(201, 't') + ";y\n",
         {"TITOLO", "CONDIZIONI"},
         "riga 5, colonna TITOLO: più di 200 caratteri"},
        {"no number",
         "TITOLO;Prezzo\nUno;1\nDue;dieci\n",
         {"TITOLO", "PREZZO"},
         "riga 3, colonna Prezzo: \"dieci\" non è un numero"},
        {"no yes or no", "TITOLO;ANTOLOGIA\nUno;forse\n", {"TITOLO", "ANTOLOGIA"}, "riga 2, colonna ANTOLOGIA: "},
    };
    for (const auto &c : cases) {
        // Each case replaces the file and the importer, and every failure must leave no book.
        load(c.file);
        map(c.map);
        try {
            importer->Import(nullptr);
            ADD_FAILURE() << c.name << ": imported";
        } catch (const DataError &e) {
            // Only the start of the message is checked; for the yes/no case that is just the line
            // and the column.
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << e.text().toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("LIBRI")), 0) << c.name;
    }
}

} // namespace
