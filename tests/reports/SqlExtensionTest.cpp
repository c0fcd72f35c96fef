// The window of stored queries, driven through its controls.
#include "ReportFixture.h"

#include "core/IniFile.h"
#include "reports/ui/SqlExtensionWindow.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Adds two helpers to the report fixture: one writes a row of XSQL, the table of stored queries,
// and one runs a stored query through TFSQLExtension and closes the window again from inside its
// own modal loop.
class SqlExtension : public ReportFixture
{
protected:
    void statement(int id, const QString &description, const QString &code, const QString &fields)
    {
        // Deleting first lets a test store the same ID again without a duplicate key.
        exec(QStringLiteral("DELETE FROM XSQL WHERE ID = %1").arg(id));
        fb::Statement st(arc->TransFB,
                         QStringLiteral("INSERT INTO XSQL (ID, DESCRIZIONE, CODE, CAMPI) VALUES (?, ?, ?, ?)"));
        st.setParamAt(0, id);
        st.setParamAt(1, description);
        st.setParamAt(2, code);
        // A null FIELDS string stores SQL NULL, but an empty non-null one stores empty text, so
        // callers pass QString() for "no field list".
        st.setParamAt(3, fields.isNull() ? QVariant() : QVariant(fields));
        st.execute();
        // commitRetaining commits the row but keeps TransFB running, so the window and the next
        // fixture statements can use it.
        arc->TransFB.commitRetaining();
    }
    // Runs statement ID; WHILESHOWN runs inside the modal window, which is then closed.
    bool run(TFSQLExtension &w, int id, const std::function<void()> &whileShown = {})
    {
        bool shown = false;
        // A zero timer fires at the next event loop, which is the modal loop DoExtension enters
        // when it shows the window; SHOWN then records whether the window was really visible.
        QTimer::singleShot(0, &w, [&] {
            shown = w.isVisible();
            if (whileShown)
                whileShown();
            // Closing through bChiudi ends the modal loop, so DoExtension returns and the test
            // goes on.
            QTest::mouseClick(w.bChiudi, Qt::LeftButton);
        });
        w.DoExtension(id);
        return shown;
    }
};

TEST_F(SqlExtension, MissingStatementDoesNothing)
{
    open();
    exec(QStringLiteral("DELETE FROM XSQL"));
    TFSQLExtension w(*arc);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL Extension"));
    // If DoExtension wrongly opened the window, the guard would reject it after two seconds
    // instead of leaving the test hanging.
    QTimer guard; // closes the window should it open
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &w, &QDialog::reject);
    guard.start(2000);
    w.DoExtension(1);
    // The guard still running means DoExtension returned well within two seconds, so no window
    // waited for input.
    EXPECT_TRUE(guard.isActive());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL Extension"));
}

TEST_F(SqlExtension, ShowsTheResultWithTheNumberFormatOfItsFields)
{
    open();
    addItems(3);
    // The price 1234.5 must show as "1.234,50": dot for thousands, comma for decimals, two
    // decimals.
    exec(QStringLiteral("UPDATE LIBRI SET PREZZO = 1234.5 WHERE ID = 2"));
    // The field list mixes CRLF, LF and an empty line; both names are found, since no dialog is
    // shown.
    statement(7, QStringLiteral("Prezzi"), QStringLiteral("SELECT ID, TITOLO, PREZZO FROM LIBRI ORDER BY ID"),
              QStringLiteral("PREZZO\r\n\r\nTITOLO\n"));
    TFSQLExtension w(*arc);
    QString caption, price, title;
    int records = 0;
    EXPECT_TRUE(run(w, 7, [&] {
        caption = w.windowTitle();
        records = w.QSQL.RecordCount();
        // Next moves from ID 1 to ID 2, the row whose price was set.
        QTest::mouseClick(w.Navigator->button(NavButton::Next), Qt::LeftButton);
        price = w.QSQL.FieldByName(QStringLiteral("PREZZO")).DisplayText();
        title = w.QSQL.FieldByName(QStringLiteral("TITOLO")).DisplayText();
        // sbCopia puts the result on the clipboard as tab-separated text, with the column names
        // first and each row ending in CRLF.
        QTest::mouseClick(w.sbCopia, Qt::LeftButton);
    }));
    EXPECT_EQ(caption, QStringLiteral("Prezzi"));
    EXPECT_EQ(records, 3);
    EXPECT_EQ(price, QStringLiteral("1.234,50"));
    EXPECT_EQ(title, QStringLiteral("T2")); // a text field keeps its own form
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("ID\tTITOLO\tPREZZO\r\n1\tT1\t")));
    EXPECT_FALSE(w.QSQL.Active()); // hiding closes the result
}

TEST_F(SqlExtension, FieldListNamingNoFieldIsReportedAndTheWindowOpens)
{
    open();
    // NESSUNO names no column of the result, so a "Campi" dialog names it, yet the window still
    // opens.
    statement(3, QStringLiteral("Conteggio"), QStringLiteral("SELECT COUNT(*) AS N FROM LIBRI"),
              QStringLiteral("NESSUNO"));
    TFSQLExtension w(*arc);
    EXPECT_TRUE(run(w, 3));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Campi"));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("NESSUNO")));
}

TEST_F(SqlExtension, FailingStatementIsReportedAndChangesNothing)
{
    open();
    addItems(2);
    // Statement 4 fails on an unknown table, while statement 5 is a DELETE. Each gives one
    // "DoExtension" dialog and no window, and the count of 2 shows the DELETE left no rows
    // deleted.
    statement(4, QStringLiteral("Rotta"), QStringLiteral("SELECT NIENTE FROM NESSUNA"), QString());
    statement(5, QStringLiteral("Cancella"), QStringLiteral("DELETE FROM LIBRI"), QString());
    TFSQLExtension w(*arc);
    for (int id : {4, 5}) {
        dialogs.clear();
        EXPECT_FALSE(run(w, id)) << id;
        ASSERT_EQ(dialogs.shown().size(), 1) << id;
        EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("DoExtension"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 2);
}

TEST_F(SqlExtension, AStatementThatWritesWhileReturningRowsChangesNothing)
{
    open();
    addItems(2);
    // The block updates LIBRI while returning a row. It is reported, and the title is still T1
    // even after the main transaction commits, so the update did not land there.
    statement(6, QStringLiteral("Furbo"),
              QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN "
                             "UPDATE LIBRI SET TITOLO = 'cambiato' WHERE ID = 1; N = 1; SUSPEND; END"),
              QString());
    TFSQLExtension w(*arc);
    dialogs.clear();
    // The return value is not checked; only the dialog and the data count here.
    run(w, 6);
    arc->TransFB.commitRetaining(); // what the next saved item does
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("DoExtension"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")).toString(), QStringLiteral("T1"));
    // The read-only transaction the window used is no longer active once the window has closed.
    EXPECT_FALSE(w.ReadOnlyTransaction.isActive());
}

TEST_F(SqlExtension, EachStatementKeepsItsOwnColumnWidths)
{
    open();
    statement(1, QStringLiteral("Uno"), QStringLiteral("SELECT ID, NOME FROM LINGUE"), QString());
    statement(2, QStringLiteral("Due"), QStringLiteral("SELECT ID, NOME FROM LINGUE"), QString());
    TFSQLExtension w(*arc);
    // Column widths are saved per statement ID, in settings section FSQLExtensionGSQL_<id> under
    // the field name, and are read back when that statement runs again.
    run(w, 1, [&] { w.GSQL->SetColumnWidth(1, 321); });
    int widthInTwo = 0;
    run(w, 2, [&] {
        widthInTwo = w.GSQL->ColumnWidth(1);
        w.GSQL->SetColumnWidth(1, 123);
    });
    int widthInOne = 0;
    run(w, 1, [&] { widthInOne = w.GSQL->ColumnWidth(1); });
    // Statement 2 has the same columns, yet it did not inherit statement 1's 321.
    EXPECT_NE(widthInTwo, 321);
    EXPECT_EQ(widthInOne, 321);
    EXPECT_EQ(settingsFile().readInt(QStringLiteral("FSQLExtensionGSQL_1"), QStringLiteral("NOME"), 0), 321);
    EXPECT_EQ(settingsFile().readInt(QStringLiteral("FSQLExtensionGSQL_2"), QStringLiteral("NOME"), 0), 123);
}

TEST_F(SqlExtension, PrintsInTheChosenOrientationShrunkToThePage)
{
    open();
    QStringList columns;
    // Twelve wide text columns at 200 pixels each are far wider than any page, so printing must
    // shrink them.
    for (int i = 0; i < 12; ++i)
        columns << QStringLiteral("'colonna larga numero %1' AS C%1").arg(i);
    statement(6, QStringLiteral("Larga"),
              QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(columns.join(QStringLiteral(", "))), QString());
    TFSQLExtension w(*arc);
    EXPECT_EQ(w.cbOrientamento->currentText(), QStringLiteral("Verticale"));
    run(w, 6, [&] {
        for (int c = 0; c < w.GSQL->ColumnCount(); ++c)
            w.GSQL->SetColumnWidth(c, 200);
        // Index 0 of cbOrientamento gives a landscape preview and index 1 a portrait one, as the
        // checks below show. The first print goes through the button and the second calls
        // PrintClick directly.
        w.cbOrientamento->setCurrentIndex(0);
        QTest::mouseClick(w.sbStampa, Qt::LeftButton);
        w.cbOrientamento->setCurrentIndex(1);
        w.PrintClick();
    });
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0]->layout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(previews[1]->layout().orientation(), QPageLayout::Portrait);
    for (const auto &model : previews) {
        const report::Page &page = model->pages()[0];
        // The statement's description, "Larga", is printed on the page.
        ASSERT_TRUE(page.find(QStringLiteral("Larga")));
        const report::PageText *last = page.find(QStringLiteral("C11"));
        ASSERT_TRUE(last);
        // The last column, C11, must end within 0.1 mm past the printable width and less than 2 mm
        // short of it, so the table is scaled to fill the page width.
        const double width = model->layout().paintRect(QPageLayout::Millimeter).width();
        EXPECT_LE(last->cell.right(), width + 0.1);
        EXPECT_GT(last->cell.right(), width - 2);
    }
}

TEST_F(SqlExtension, RestoreSetsWidthsFromTheFieldsDisplayWidths)
{
    open();
    statement(8, QStringLiteral("Lingue"), QStringLiteral("SELECT ID, NOME FROM LINGUE"), QString());
    TFSQLExtension w(*arc);
    int width = 0, expected = 0;
    run(w, 8, [&] {
        // RestoreWidthsClick sets each width to the field's DisplayWidth times the pixel advance
        // of 'A' in the grid font. For example, a display width of 20 with an 8-pixel 'A' gives
        // 160, well above the 7 set first.
        w.GSQL->SetColumnWidth(1, 7);
        w.RestoreWidthsClick();
        width = w.GSQL->ColumnWidth(1);
        expected = w.QSQL.FieldByName(QStringLiteral("NOME")).DisplayWidth() *
                   QFontMetrics(w.GSQL->font()).horizontalAdvance(QLatin1Char('A'));
    });
    EXPECT_EQ(width, expected);
    EXPECT_GT(width, 7);
}

} // namespace
