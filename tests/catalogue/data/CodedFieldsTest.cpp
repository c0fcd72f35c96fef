// Coded fields over the real item table: every read and write path.
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataSource.h"
#include "catalogue/data/MemTable.h"
#include "catalogue/data/SqlTable.h"
#include "support/CatalogueFixture.h"

#include <QSignalSpy>

namespace {

// A text's position is its stored code: "Archivio" is 0 and "Prestato" is 6.
const QStringList kStati = {"Archivio", "Prenotato", "Venduto", "Collezione", "Ricerca", "Nascosto", "Prestato"};
// Eight texts, so codes 0 to 7.
const QStringList kTipi = {"Libro", "Musica", "Film", "Fumetto", "Altro", "Ebook", "Rivista", "Audiolibro"};

// Builds the item table with STATO and TIPO as list fields and ANTOLOGIA as a boolean over an
// integer. The rows hold STATO codes 7 and -1, which have no text.
class XFieldsTest : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // 7 is one past the last text of kStati, and -1 is before the first.
        exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ANTOLOGIA) VALUES (1, 'Uno', 0, 7, 0)");
        exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ANTOLOGIA) VALUES (2, 'Due', 0, -1, 0)");
        // The fields are added and given their texts before Open.
        libri = std::make_unique<SqlTable>(tr.get(), "LIBRI");
        libri->SetOrderFields("ID");
        stato = &libri->AddField<TListField>("STATO");
        stato->SetDisplayValues(kStati);
        tipo = &libri->AddField<TListField>("TIPO");
        tipo->SetDisplayValues(kTipi);
        antologia = &libri->AddField<TIntBoolField>("ANTOLOGIA");
        antologia->SetDisplayValues("NO;SI");
        libri->Open();
    }
    void TearDown() override
    {
        libri.reset();
        CatalogueFixture::TearDown();
    }
    // Reads the stored column straight from the database, not through the fields.
    QVariant stored(const char *column, int id = 1)
    {
        return scalar(QStringLiteral("SELECT %1 FROM LIBRI WHERE ID = %2").arg(column).arg(id));
    }

    std::unique_ptr<SqlTable> libri;
    TListField *stato = nullptr;
    TListField *tipo = nullptr;
    TIntBoolField *antologia = nullptr;
};

// A code with no text reads as empty. Posting a change to another column writes the code back
// unchanged, so 7 and -1 are still stored.
TEST_F(XFieldsTest, CodesWithoutTextReadEmptyAndSurviveAnUnrelatedSave)
{
    for (int id : {1, 2}) {
        ASSERT_TRUE(libri->Locate("ID", id));
        EXPECT_EQ(stato->AsString(), "");
        EXPECT_EQ(stato->DisplayText(), "");
        libri->Edit();
        libri->FieldByName("TITOLO").SetAsString("Cambiato");
        libri->Post();
    }
    EXPECT_EQ(stored("STATO", 1).toInt(), 7);
    EXPECT_EQ(stored("STATO", 2).toInt(), -1);
}

struct TextWrite
{
    const char *field;
    const char *text;
    QVariant stored; // null QVariant: NULL in the database
    const char *readBack;
};

// Text is matched without regard to case. ANTOLOGIA takes its own texts, the usual true and false
// words, or 1 and 0. An empty text stores NULL, and readBack is the text shown afterwards.
TEST_F(XFieldsTest, TextWritesStoreCodes)
{
    const TextWrite cases[] = {
        {"STATO", "prenotato", 1, "Prenotato"},
        {"STATO", "", QVariant(), ""},
        {"ANTOLOGIA", "Vero", 1, "SI"},
        {"ANTOLOGIA", "si", 1, "SI"},
        {"ANTOLOGIA", "1", 1, "SI"},
        {"ANTOLOGIA", "TRUE", 1, "SI"},
        {"ANTOLOGIA", "NO", 0, "NO"},
        {"ANTOLOGIA", "falso", 0, "NO"},
        {"ANTOLOGIA", "0", 0, "NO"},
        {"ANTOLOGIA", "", QVariant(), ""},
        {"TIPO", "AUDIOLIBRO", 7, "Audiolibro"},
    };
    for (const TextWrite &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "'");
        libri->Edit();
        libri->FieldByName(c.field).SetText(c.text);
        libri->Post();
        const QVariant v = stored(c.field);
        EXPECT_EQ(v.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(v.toInt(), c.stored.toInt());
        }
        EXPECT_EQ(libri->FieldByName(c.field).AsString(), c.readBack);
    }
    // Null reads as an empty text and integer 0.
    libri->Edit();
    stato->SetAsString("");
    EXPECT_TRUE(stato->IsNull());
    EXPECT_EQ(stato->AsInteger(), 0);
    // The value must be invalid or null.
    EXPECT_FALSE(stato->AsVariant().isValid() && !stato->AsVariant().isNull());
    libri->Cancel();
}

// A refused text raises a DataError naming the text and the field, and the value of 1 set just
// before is kept.
TEST_F(XFieldsTest, RefusedTextsKeepTheValueAndNameTextAndField)
{
    struct Bad
    {
        const char *field, *text, *message;
    } cases[] = {
        {"ANTOLOGIA", "forse", "'forse' is not a valid boolean value for field 'ANTOLOGIA'"},
        {"STATO", "Perso", "'Perso' is not a in the list of values for field 'STATO'"},
    };
    for (const Bad &c : cases) {
        libri->Edit();
        Field &f = libri->FieldByName(c.field);
        f.SetAsInteger(1);
        try {
            f.SetAsString(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const DataError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(f.AsInteger(), 1);
        libri->Cancel();
    }
    // The message names the display label when there is one.
    antologia->SetDisplayLabel("Antologia");
    libri->Edit();
    try {
        antologia->SetAsVariant(QStringLiteral("SI"));
        ADD_FAILURE();
    } catch (const DataError &e) {
        // The label "Antologia" replaces the field name in the message.
        EXPECT_EQ(e.text(), "Invalid value for field 'Antologia'");
    }
    libri->Cancel();
}

// Code 8 has no text but is stored all the same, and it reads as the error value.
TEST_F(XFieldsTest, EightTextsTakeCodesZeroToSevenAndShowTheErrorTextForEight)
{
    tipo->SetErrorValue("??");
    libri->Edit();
    for (int code = 0; code < 8; ++code) {
        tipo->SetAsInteger(code);
        EXPECT_EQ(tipo->AsString(), kTipi[code]);
    }
    tipo->SetAsInteger(8); // stored although no text belongs to it
    EXPECT_EQ(tipo->AsInteger(), 8);
    EXPECT_EQ(tipo->AsString(), "??");
    tipo->OnGetError = [](Field &, QString &text) { text = "codice " + text; };
    EXPECT_EQ(tipo->DisplayText(), "codice 8");
    libri->Post();
    EXPECT_EQ(stored("TIPO").toInt(), 8);
}

// A short is taken as a code and a string as a text. true stores 1, any nonzero code such as 5
// reads as true and "SI", and a null variant clears the field so it reads false.
TEST_F(XFieldsTest, VariantWritesAndBooleanReads)
{
    libri->Edit();
    stato->SetAsVariant(QVariant(short(2)));
    EXPECT_EQ(stato->AsString(), "Venduto");
    stato->SetAsVariant(QStringLiteral("ricerca")); // not an integer: written as text
    EXPECT_EQ(stato->AsInteger(), 4);
    EXPECT_EQ(stato->AsVariant().toInt(), 4);

    antologia->SetAsVariant(true);
    EXPECT_EQ(antologia->AsInteger(), 1);
    antologia->SetAsVariant(QByteArray("no"));
    EXPECT_EQ(antologia->AsInteger(), 0);
    antologia->SetAsInteger(5);
    EXPECT_TRUE(antologia->AsBoolean());
    EXPECT_EQ(antologia->AsVariant(), QVariant(true));
    EXPECT_EQ(antologia->AsString(), "SI");
    antologia->SetAsVariant(QVariant());
    EXPECT_TRUE(antologia->IsNull());
    EXPECT_FALSE(antologia->AsBoolean());
    libri->Cancel();
}

// In object mode the codes are the given tags 10, 20 and 30, so 1 matches no text. Not zero-based,
// "beta" stores 2, and an empty text stores 0, not NULL.
TEST(XFieldsModes, ObjectModeNotZeroBasedAndErrorHandlers)
{
    MemTable t;
    auto &obj = t.AddField<TListField>("OBJ");
    obj.SetValueKind(TListField::vkObject);
    obj.SetDisplayValues({"alfa", "beta", "gamma"}, {10, 20, 30});
    auto &one = t.AddField<TListField>("ONE");
    one.SetZeroBased(false);
    one.SetDisplayValues({"alfa", "beta"});
    auto &flag = t.AddField<TIntBoolField>("FLAG");
    t.CreateDataSet();
    t.Append();

    obj.SetAsString("BETA");
    EXPECT_EQ(obj.AsInteger(), 20);
    obj.SetAsInteger(30);
    EXPECT_EQ(obj.AsString(), "gamma");
    obj.SetAsInteger(1); // a position, not a tag
    EXPECT_EQ(obj.AsString(), "");

    one.SetAsString("beta");
    EXPECT_EQ(one.AsInteger(), 2);
    one.SetAsString(""); // not zero-based: empty stores 0
    EXPECT_FALSE(one.IsNull());
    EXPECT_EQ(one.AsInteger(), 0);
    EXPECT_EQ(one.AsString(), "alfa"); // code 0 gives the first text
    // The handler gets the number read from an unmatched text: "77" gives 77, plus 1 is 78; "xyz"
    // gives 0, plus 1 is 1.
    one.OnSetError = [](Field &, int &v) { v += 1; };
    one.SetAsString("77");
    EXPECT_EQ(one.AsInteger(), 78);
    one.SetAsString("xyz");
    EXPECT_EQ(one.AsInteger(), 1);

    // DisplayValues: split at the first ';', defaults restored by an empty text.
    EXPECT_EQ(flag.FalseText(), "Falso");
    flag.SetDisplayValues("Off");
    EXPECT_EQ(flag.FalseText(), "Off");
    EXPECT_EQ(flag.TrueText(), "");
    flag.SetAsString(""); // false text set, true text empty: stores 1
    EXPECT_EQ(flag.AsInteger(), 1);
    EXPECT_EQ(flag.AsString(), "");
    // Only the first ';' splits, so the true text is "Acceso;x", which matches "acceso;X" below
    // without regard to case.
    flag.SetDisplayValues(";Acceso;x");
    EXPECT_EQ(flag.TrueText(), "Acceso;x");
    flag.SetAsString(""); // empty false text: stores 0
    EXPECT_EQ(flag.AsInteger(), 0);
    flag.SetAsString("acceso;X");
    EXPECT_EQ(flag.AsInteger(), 1);
    flag.SetDisplayValues("");
    EXPECT_EQ(flag.TrueText(), "Vero");
}

// Each real change of display values emits one layoutChanged and a repeat emits none, so the count
// is 2. DisplayWidth is the longest text, 3 for "ccc".
TEST(XFieldsModes, ChangingDisplayValuesMakesControlsRedisplay)
{
    MemTable t;
    auto &f = t.AddField<TListField>("F");
    auto &b = t.AddField<TIntBoolField>("B");
    t.CreateDataSet();
    DataSource ds(&t);
    QSignalSpy spy(&ds, &DataSource::layoutChanged);
    f.SetDisplayValues({"a", "bb", "ccc"});
    b.SetDisplayValues("NO;SI");
    b.SetDisplayValues("NO;SI"); // unchanged: nothing to redisplay
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(f.DisplayWidth(), 3);
}

} // namespace
