// Display formats, edit masks and number reading with Italian separators.
#include "catalogue/data/EditMask.h"
#include "catalogue/data/FormatSettings.h"
#include "catalogue/data/MemTable.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a format, a value and the expected text, with a point grouping thousands and a
// comma marking decimals.
TEST(Format, FloatPictures)
{
    struct
    {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -12.345, "-12,35"},
        {"0.00", 3.14159, "3,14"},
        {"0 %", 12, "12 %"},
        {"0 %", 12.6, "13 %"},
        {"0", 7.4, "7"},
        {"0.##", 2.5, "2,5"},
        {"#.##", 0.5, ",5"},
        {"0.00;(0.00);zero", -3, "(3,00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"'EUR' 0.00", 5, "EUR 5,00"},
        {"", 1234.5, "1234,5"},
    };
    // Streams the format and the value on failure, to show which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(Format, DatesAndReading)
{
    const QDateTime dt(QDate(2031, 3, 3), QTime(9, 5, 7));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", dt), "03/03/2031");
    EXPECT_EQ(FormatDateTime("d/m/yy hh:nn:ss", dt), "3/3/31 09:05:07");
    EXPECT_EQ(FormatDateTime("hh:mm", dt), "09:05"); // mm after hh is minutes

    double v = 0;
    // A point groups thousands and a comma marks decimals.
    EXPECT_TRUE(TextToFloat("1.234,50", v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_TRUE(TextToFloat("12,5", v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(TextToFloat("1.5", v)); // a lone point cannot group thousands
    EXPECT_DOUBLE_EQ(v, 1.5);
    // Text after the number, or a point group with the wrong number of digits as in "1.23,4", is
    // refused.
    EXPECT_FALSE(TextToFloat("12,5x", v));
    EXPECT_FALSE(TextToFloat("1.23,4", v));
    QDate d;
    EXPECT_TRUE(TextToDate("15/07/2031", d));
    EXPECT_EQ(d, QDate(2031, 7, 15));
    // An impossible day such as 31 February is refused.
    EXPECT_FALSE(TextToDate("31/02/2031", d));
}

TEST(Format, FieldsShowDisplayFormatAndEditFormat)
{
    MemTable t;
    Field &prezzo = t.AddField("PREZZO", FieldType::Float);
    prezzo.SetDisplayFormat("#,##0.00");
    Field &lem = t.AddField("LEM", FieldType::Float);
    lem.SetDisplayFormat("0.00");
    // The edit format drives Text: 2.75 shows as "3" there and as "2,75" in DisplayText.
    lem.SetEditFormat("0");
    Field &data = t.AddField("VENDIDATA", FieldType::Date);
    data.SetDisplayFormat("dd/mm/yyyy");
    data.SetEditMask("99/99/9999;1; ");
    t.CreateDataSet();
    t.Append();
    prezzo.SetAsString("1.234,5");
    lem.SetAsFloat(2.75);
    // Read day first: this is 5 July, shown as 05/07/2031.
    data.SetAsString("5/7/2031");
    t.Post();
    EXPECT_EQ(prezzo.DisplayText(), "1.234,50");
    EXPECT_EQ(prezzo.Text(), "1.234,50"); // no edit format: the display format
    EXPECT_EQ(lem.DisplayText(), "2,75");
    EXPECT_EQ(lem.Text(), "3");
    EXPECT_EQ(data.DisplayText(), "05/07/2031");
    // The blank text keeps the mask's literal slashes and puts spaces in the digit places;
    // maskText fills "15/07" into the mask from the left.
    EXPECT_EQ(data.Mask().blankText(), "  /  /    ");
    EXPECT_TRUE(data.Mask().isBlank("  /  /    "));
    EXPECT_FALSE(data.Mask().isBlank("15/  /    "));
    EXPECT_EQ(data.Mask().maskText("15/07"), "15/07/    ");

    t.Edit();
    try {
        // A bad number throws a message naming the text and the field, and the old value 1234.5
        // stays.
        prezzo.SetAsString("12,3,4");
        ADD_FAILURE();
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), "'12,3,4' non va bene per il campo 'PREZZO': serve un numero.");
    }
    EXPECT_DOUBLE_EQ(prezzo.AsFloat(), 1234.5);
    // Empty text sets the field to null, and its display text is empty.
    prezzo.SetAsString("");
    EXPECT_TRUE(prezzo.IsNull());
    EXPECT_EQ(prezzo.DisplayText(), "");
    t.Cancel();
}

} // namespace
