// The two import windows driven through their controls.
#include "ImportFixture.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "import/ui/CatalogueImportWindow.h"
#include "import/ui/TextImportWindow.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// A pump that presses a button the Nth time window messages run.
class PressingPump : public EventPump
{
public:
    // Button the pump clicks; while it is null the pump only counts its calls.
    QPushButton *button = nullptr;
    // Call number, counted from 1, on which the click happens; since calls only grows, the click
    // happens at most once. With at = 2 the first call passes and the second one clicks.
    int at = 1;
    int calls = 0;
    void pump() override
    {
        // Incrementing before the comparison makes the first call number 1.
        if (++calls == at && button)
            QTest::mouseClick(button, Qt::LeftButton);
    }
};

// Keeps the windows it opens as members, so that TearDown, not the test body, destroys them.
class ImportWindowTest : public ImportFixture
{
protected:
    void TearDown() override
    {
        // The pump is removed first so that no later call clicks a button of a window about to be
        // destroyed. The windows are built on *arc, so they go before the base fixture's teardown
        // runs.
        setEventPump(nullptr);
        window.reset();
        window2.reset();
        ImportFixture::TearDown();
    }
    // Another catalogue holding what STATEMENTS write, for the copy window.
    QString otherCatalogue(std::initializer_list<const char *> statements)
    {
        // Creates a second catalogue file and attaches to it as SYSDBA with an empty password. It
        // runs every statement in one transaction and commits, so the copy window can open the
        // file afterwards. Statements are read as Latin-1.
        const QString source = dir.freshCatalogue(QStringLiteral("altro.fdb"));
        fb::Connection c;
        c.attach(QString(), source, {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction t(c);
        t.start();
        for (const char *s : statements)
            fb::Statement(t, QString::fromLatin1(s)).execute();
        t.commit();
        return source;
    }
    TFImport &wizard()
    {
        // Opens the catalogue, then builds and shows a new wizard on its data module, replacing
        // any wizard made earlier in the test.
        open(false);
        window = std::make_unique<TFImport>(*arc);
        window->show();
        return *window;
    }
    void toPage2(const QString &path)
    {
        // Clearing first stops keyClicks from appending to an earlier path. The helper does not
        // check which page results, so callers assert PageIndex themselves.
        window->eFile->clear();
        QTest::keyClicks(window->eFile, path);
        QTest::mouseClick(window->bAvanti, Qt::LeftButton);
    }
    std::unique_ptr<TFImport> window;
    std::unique_ptr<TFImport2> window2;
};

TEST_F(ImportWindowTest, WizardRunsThroughItsThreePages)
{
    TFImport &w = wizard();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Importazione"));
    // The separator starts as the semicolon, and repeated values start enabled.
    EXPECT_EQ(w.cbSeparatore->currentText(), QStringLiteral("; (punto e virgola)"));
    EXPECT_TRUE(w.cbValoriRipetuti->isChecked());
    EXPECT_TRUE(w.mEsempio->toPlainText().startsWith(
        QStringLiteral("NUM;TITOLO;Autore1;Autore2;Copertina;Traduttore;TIT.ORIGINALE;DATA\n")));

    // A missing file leaves the wizard on its first page with a single message.
    toPage2(dir.file(QStringLiteral("assente.csv")));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Importazione libri|File non trovato.")});
    EXPECT_EQ(w.PageIndex(), 0);

    const QString file = writeFile(QStringLiteral("libri.csv"),
                                   "NUM;titolo;Autore\n1;Il lungo inverno;Mario Rossi\n2;Terra bruciata;Anna Verdi\n");
    // Cleared so the checks below see only messages from the valid file.
    dialogs.clear();
    toPage2(file);
    ASSERT_EQ(w.PageIndex(), 1);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The info grid's second row reads 2 for this file, which has two data lines under its header.
    EXPECT_EQ(w.gInfo->item(1, 1)->text(), QStringLiteral("2"));
    auto *label = w.pnCampi->findChild<QLabel *>(QStringLiteral("lCampo2"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Autore"));
    // Field labels stack 28 pixels apart from y = 8, so the third one (index 2) sits at 8 + 28 × 2
    // = 64, 150 wide and 21 high.
    EXPECT_EQ(label->geometry(), QRect(8, 8 + 28 * 2, 150, 21));
    EXPECT_EQ(w.ColumnChoice(1)->currentText(), QStringLiteral("TITOLO"));
    // Every destination reads whole in the closed list; captions, not raw names.
    int widest = 0;
    for (int i = 0; i < w.ColumnChoice(1)->count(); ++i)
        widest = std::max(widest, w.ColumnChoice(1)->fontMetrics().horizontalAdvance(w.ColumnChoice(1)->itemText(i)));
    EXPECT_GT(w.ColumnChoice(1)->width(), widest);
    // ... and the list shows whole in its pane at the window's first size.
    EXPECT_LE(w.ColumnChoice(1)->geometry().right(), w.pnCampi->parentWidget()->width());
    // Entries show caption texts, so the author role appears as "AUTORI: Autore" while its item
    // data stays "_Autore", the value selected below with findData.
    EXPECT_GE(w.ColumnChoice(1)->findText(QStringLiteral("AUTORI: Autore")), 0);
    EXPECT_EQ(w.ColumnChoice(1)->findText(QStringLiteral("_Autore")), -1);
    // The label spans x = 8 to 157, so the list starts at 166, leaving an 8-pixel gap.
    EXPECT_EQ(w.ColumnChoice(1)->x(), 166);
    // A header may name the field's caption: NUM is the series number.
    EXPECT_EQ(w.ColumnChoice(0)->currentData().toString(), QStringLiteral("NUMCOLL"));
    // The "Autore" header preselects nothing, so the test maps it by hand to the author role.
    EXPECT_EQ(w.ColumnChoice(2)->currentIndex(), -1);
    w.ColumnChoice(2)->setCurrentIndex(w.ColumnChoice(2)->findData(QStringLiteral("_Autore")));

    QTest::mouseClick(w.bAvanti, Qt::LeftButton);
    ASSERT_EQ(w.PageIndex(), 2);
    EXPECT_TRUE(w.bImporta->isEnabled());
    // Row 0 comes before the data lines, so the second data line is row 2.
    EXPECT_EQ(w.gAnteprima->rowCount(), 3);
    EXPECT_EQ(w.gAnteprima->item(2, 1)->text(), QStringLiteral("Terra bruciata"));
    const QFontMetrics fm(w.gAnteprima->font());
    // The title column is sized to its widest cell, here the first title, plus 6 pixels.
    EXPECT_EQ(w.gAnteprima->columnWidth(1), fm.horizontalAdvance(QStringLiteral("Il lungo inverno")) + 6);

    // After the run the import button is disabled and the bar stands at 2, one step per data line.
    // Each book gets its one author link.
    QTest::mouseClick(w.bImporta, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Pass 3|Importazione terminata!"));
    EXPECT_FALSE(w.bImporta->isEnabled());
    EXPECT_EQ(w.ProgressBar1->value(), 2);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 2);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI")), 2);

    // Closing only hides the window; showing it again starts from the first page and keeps the
    // last file path.
    QTest::mouseClick(w.bChiudi, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_EQ(w.PageIndex(), 0);
    EXPECT_EQ(w.eFile->text(), file);
}

TEST_F(ImportWindowTest, WizardRefusesTwoColumnsOnOneFieldAndEmptyFiles)
{
    TFImport &w = wizard();
    // A file with only a header row holds no data and is refused on the first page.
    toPage2(writeFile(QStringLiteral("vuoto.csv"), "TITOLO\n"));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Importazione libri|Il file non contiene dati comprensibili.")});
    EXPECT_EQ(w.PageIndex(), 0);

    dialogs.clear();
    toPage2(writeFile(QStringLiteral("due.csv"), "TITOLO;Titolo2\nA;B\n"));
    ASSERT_EQ(w.PageIndex(), 1);
    // The first column is already preselected as TITOLO from its header. Mapping the second to
    // TITOLO as well is refused when Avanti is pressed, and the wizard stays on the mapping page.
    w.ColumnChoice(1)->setCurrentIndex(w.ColumnChoice(1)->findData(QStringLiteral("TITOLO")));
    QTest::mouseClick(w.bAvanti, Qt::LeftButton);
    EXPECT_EQ(
        dialogs.messages(),
        QStringList{QStringLiteral(
            "Controllo associazioni|Non puoi associare più campi in ingresso ad uno stesso campo del database!")});
    EXPECT_EQ(w.PageIndex(), 1);
    QTest::mouseClick(w.bIndietro, Qt::LeftButton);
    EXPECT_EQ(w.PageIndex(), 0);
}

TEST_F(ImportWindowTest, InterrompiDuringTheImportLeavesNothing)
{
    TFImport &w = wizard();
    // 200 data lines give the import enough pump calls to reach the second one partway through the
    // run.
    QByteArray file = "TITOLO;Autore\n";
    for (int i = 0; i < 200; ++i)
        file += "Libro " + QByteArray::number(i) + ";Autore " + QByteArray::number(i) + "\n";
    toPage2(writeFile(QStringLiteral("molti.csv"), file));
    w.ColumnChoice(1)->setCurrentIndex(w.ColumnChoice(1)->findData(QStringLiteral("_Autore")));
    QTest::mouseClick(w.bAvanti, Qt::LeftButton);
    ASSERT_EQ(w.PageIndex(), 2);

    // The pump is installed only after the wizard reaches its last page, so its count starts with
    // the import's own calls and Interrompi is clicked during the run.
    PressingPump pump;
    pump.button = w.bInterrompi;
    pump.at = 2; // after line 100
    setEventPump(&pump);
    QTest::mouseClick(w.bImporta, Qt::LeftButton);
    // The abort is reported with no icon, the import button stays disabled, and neither books nor
    // authors remain, because the whole file is one unit.
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Pass 3|Operation aborted"));
    EXPECT_EQ(dialogs.shown().last().icon, UserDialogs::Icon::None);
    EXPECT_FALSE(w.bImporta->isEnabled());
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 0);
}

TEST_F(ImportWindowTest, ImpostaValoriOpensTheRepeatedValuesWindow)
{
    TFImport &w = wizard();
    int opened = 0;
    // Replacing the callback counts the click without opening the real window.
    w.OnSetRepeatedValues = [&] { ++opened; };
    QTest::mouseClick(w.bImpostaValori, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST_F(ImportWindowTest, CatalogueWindowChoosesFiltersAndCopies)
{
    // Three books in the source catalogue, and one image attached to the second (LIBRO = 2).
    const QString source =
        otherCatalogue({"INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL) VALUES (1, 'Alfa', 0, 0, '1')",
                        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL) VALUES (2, 'Beta', 0, 0, '2')",
                        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL) VALUES (3, 'Alfabeto', 0, 0, '3')",
                        "INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 2, 'b.jpg', 0)"});
    open(false);
    window2 = std::make_unique<TFImport2>(*arc);
    TFImport2 &w = *window2;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Importa da altro Varnok"));
    EXPECT_TRUE(w.cbDuplicati->isChecked());
    // Duplicates start allowed, and the box cannot be changed here.
    EXPECT_FALSE(w.cbDuplicati->isEnabled());

    // The queued path answers the file dialog that Scegli opens; the grid then lists all three
    // source books.
    dialogs.queueFile(source);
    QTest::mouseClick(w.bScegli, Qt::LeftButton);
    EXPECT_EQ(w.eFile->text(), source);
    EXPECT_EQ(w.gLibri->model()->rowCount(), 3);

    // Beta without its image.
    ASSERT_TRUE(w.Engine().SourceList.Locate(QStringLiteral("TITOLO"), QStringLiteral("Beta")));
    QTest::mouseClick(w.cbImmagini, Qt::LeftButton);
    EXPECT_FALSE(w.cbImmagini->isChecked());
    w.miImportaQuesto->trigger();
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = 'Beta'")), 1);
    EXPECT_EQ(count(QStringLiteral("IMMAGINI")), 0);

    const int title = w.gLibri->FindColumn(QStringLiteral("TITOLO"));
    ASSERT_GE(title, 0);
    // The filter matches "Alfa" and "Alfabeto" despite the lower-case text. The queued Yes answers
    // the confirmation, and the catalogue ends with Beta plus those two.
    w.gLibri->SetFilterText(title, QStringLiteral("alfa"));
    w.gLibri->ApplyFilter();
    EXPECT_EQ(w.gLibri->model()->rowCount(), 2);
    dialogs.queueButton(UserDialogs::Yes);
    QTest::mouseClick(w.bImportaFiltrati, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("Attenzione|Vuoi importare 2 libri?")));
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 3);
    // The progress panel is hidden again once the copy ends.
    EXPECT_FALSE(w.pnProgresso->isVisible());

    w.miTogliFiltro->trigger();
    EXPECT_EQ(w.gLibri->model()->rowCount(), 3);
    // Closing also closes the source and leaves the grid empty.
    QTest::mouseClick(w.bChiudi, Qt::LeftButton);
    EXPECT_FALSE(w.Engine().SourceOpen());
    EXPECT_EQ(w.gLibri->model()->rowCount(), 0);
}

TEST_F(ImportWindowTest, CatalogueWindowFiltersOnEnterShowsNamesAndPutsOnSaleOnlyWhenAsked)
{
    const QString source =
        otherCatalogue({"INSERT INTO EDITORI (ID, NOME) VALUES (7, 'Einaudi')",
                        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE) VALUES (1, 'Alfa', 0, 2, 7)",
                        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (2, 'Beta', 0, 5)",
                        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (3, 'Alfabeto', 0, 3)"});
    open(false);
    window2 = std::make_unique<TFImport2>(*arc);
    TFImport2 &w = *window2;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.ChooseSource(source);
    ASSERT_EQ(w.gLibri->model()->rowCount(), 3);
    // The grid shows the publisher's name through the CEDITORE column, headed EDITORE; the raw
    // EDITORE column is not shown.
    const int publisher = w.gLibri->FindColumn(QStringLiteral("CEDITORE"));
    ASSERT_GE(publisher, 0);
    EXPECT_EQ(w.gLibri->model()->headerData(publisher, Qt::Horizontal).toString(), QStringLiteral("EDITORE"));
    EXPECT_EQ(w.gLibri->FindColumn(QStringLiteral("EDITORE")), -1);

    // Typed under TITOLO and Enter, as a user does: the list re-opens under the box.
    QPointer<QLineEdit> box = w.gLibri->findChild<QLineEdit *>(
        QStringLiteral("filter%1").arg(w.gLibri->horizontalHeader()->logicalIndex(w.gLibri->FindColumn("TITOLO"))));
    ASSERT_FALSE(box.isNull());
    box->setFocus();
    // The dialog count is taken before typing, to prove that Return opens no dialog.
    const qsizetype shown = dialogs.shown().size();
    QTest::keyClicks(box, QStringLiteral("alfa"));
    QTest::keyClick(box, Qt::Key_Return);
    // The window's default button ("Scegli...") never sees the key.
    EXPECT_EQ(dialogs.shown().size(), shown);
    // Running posted events and deferred deletes makes any deletion of the box happen now, so the
    // null check below would see it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(w.gLibri->model()->rowCount(), 2);

    // With the on-sale box unchecked, the copies keep their source status, 2 and 3.
    EXPECT_FALSE(w.cbInVendita->isChecked());
    dialogs.queueButton(UserDialogs::Yes);
    QTest::mouseClick(w.bImportaFiltrati, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATO FROM LIBRI WHERE TITOLO = 'Alfa'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATO FROM LIBRI WHERE TITOLO = 'Alfabeto'")).toInt(), 3);

    // Once the box is checked, the next two copies get status 0. The earlier two stay, so the
    // catalogue holds 4 books.
    QTest::mouseClick(w.cbInVendita, Qt::LeftButton);
    ASSERT_TRUE(w.cbInVendita->isChecked());
    dialogs.queueButton(UserDialogs::Yes);
    QTest::mouseClick(w.bImportaFiltrati, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE STATO = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 4);
}

TEST_F(ImportWindowTest, WizardSaysTheEncodingAndHowNumbersAreRead)
{
    TFImport &w = wizard();
    // The first page shows an example of how a point inside a number is read.
    EXPECT_TRUE(w.lNumeri->text().contains(QStringLiteral("12.500 = 12500"))) << w.lNumeri->text().toStdString();
    // The first data line is valid UTF-8, while the second carries a byte that UTF-8 cannot hold.
    toPage2(writeFile(QStringLiteral("prezzi.csv"), "TITOLO;PREZZO\nCitt\xC3\xA0;0.500\nDue \xFF;12.500\n"));
    ASSERT_EQ(w.PageIndex(), 1);
    // The file as a whole is still judged UTF-8, and one warning names the bad line, 3.
    EXPECT_EQ(w.gInfo->item(2, 1)->text(), QStringLiteral("UTF-8"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("UTF-8: 3."))) << dialogs.messages()[0].toStdString();
    QTest::mouseClick(w.bAvanti, Qt::LeftButton);
    ASSERT_EQ(w.PageIndex(), 2);
    EXPECT_EQ(w.gAnteprima->item(1, 0)->text(), QStringLiteral("Città"));
    // The preview pairs each raw value with the number read from it, written with a decimal comma.
    EXPECT_EQ(w.gAnteprima->item(1, 1)->text(), QStringLiteral("0.500 → 0,5"));
    EXPECT_EQ(w.gAnteprima->item(2, 1)->text(), QStringLiteral("12.500 → 12500"));

    // Chosen by hand, the other encoding is used and named.
    QTest::mouseClick(w.bChiudi, Qt::LeftButton);
    w.show();
    dialogs.clear();
    // A hand-chosen encoding replaces the guess: the same file then reads as Windows-1252, with no
    // warning.
    w.cbCodifica->setCurrentIndex(w.cbCodifica->findText(QStringLiteral("Windows-1252")));
    toPage2(w.eFile->text());
    ASSERT_EQ(w.PageIndex(), 1);
    EXPECT_EQ(w.gInfo->item(2, 1)->text(), QStringLiteral("Windows-1252"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
