// Start-up, commerce mode, the error reporter, the wheel router and the
// preferences page.
#include "support/MainWindowFixture.h"

#include "app/ErrorReporter.h"
#include "app/PreferencesPage.h"
#include "app/QtUserDialogs.h"
#include "app/TermSignals.h"
#include "app/VarnokApplication.h"
#include "app/WheelRouter.h"
#include "browse/BrowsePage.h"
#include "catalogue/data/DataError.h"
#include "core/IniFile.h"
#include "images/ImagePage.h"
#include "images/ImageView.h"
#include "widgets/DBGrid.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWheelEvent>
#include <csignal>
#include <functional>
#include <utility>

namespace {

// Counts the wheel events that reach the object it filters and keeps the last angleDelta.
// Returning false lets each event go on to its target.
class WheelCounter : public QObject
{
public:
    int count = 0;
    QPoint angle;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Wheel) {
            ++count;
            angle = static_cast<QWheelEvent *>(e)->angleDelta();
        }
        return false;
    }
};

// Reports the visibility of the first tab with that text. A missing tab gives false too, so the
// caller cannot tell absent from hidden.
bool tabShown(QTabWidget *tabs, const QString &text)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == text)
            return tabs->isTabVisible(i);
    return false;
}

} // namespace

TEST_F(MainWindowTest, CommerceModeDecidesPagesColumnsAndStateNames)
{
    const struct
    {
        bool commerce;
        QString state0;
    } cases[] = {{false, QStringLiteral("Archivio")}, {true, QStringLiteral("Da vendere")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.commerce);
        // The main window is reset before arc, the reverse of their start order. The preferences
        // are rewritten before arc starts again, so each case starts in its own mode.
        prefs().LastBackup = clock.today();
        main.reset();
        arc.reset();
        writePreferences({QStringLiteral("Commercio=%1").arg(c.commerce ? 1 : 0)});
        startArc();
        // Two books, in states 0 and 2; only book 1 should pass the opening filter.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'A', 0, 0, 0)"));
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (2, 'B', 0, 2, 0)"));
        TFMain &w = startMain();

        EXPECT_EQ(tabShown(w.PageControl1, QStringLiteral("Sconti")), c.commerce);
        EXPECT_TRUE(tabShown(w.PageControl1, QStringLiteral("Preferenze")));
        EXPECT_EQ(w.PageControl1->currentWidget(), w.Browse);
        // The six commerce fields stay in the grid in both modes and are only hidden, as the fixed
        // count of 43 below shows.
        for (const char *field : {"NOVITA", "VENDICHI", "VENDIDATA", "SITO", "COMPRADOVE", "COMPRAPREZZO"}) {
            const int col = w.Browse->FindBrowseColumn(QString::fromLatin1(field));
            ASSERT_GE(col, 0) << field;
            EXPECT_EQ(w.Browse->GLibri->Column(col).Visible, c.commerce) << field;
        }
        EXPECT_EQ(w.Browse->GLibri->ColumnCount(), 43);
        EXPECT_EQ(w.Preferenze->gbMySQL->isHidden(), !c.commerce);
        EXPECT_EQ(w.Preferenze->gbFTP->isHidden(), !c.commerce);
        EXPECT_EQ(w.Preferenze->eCFGSito->isHidden(), !c.commerce);

        // The list opens on entry 1, state 0, named for the mode everywhere.
        EXPECT_EQ(w.Browse->cbFiltroStato->count(), 9);
        // Entry 1 stands for state 0, as the StatusCondition check shows.
        EXPECT_EQ(w.Browse->cbFiltroStato->currentIndex(), 1);
        EXPECT_EQ(w.Browse->cbFiltroStato->currentText(), c.state0);
        EXPECT_EQ(arc->StatusCondition, QStringLiteral("STATO = 0"));
        EXPECT_EQ(browseIds(), QList<int>{1});
        // The stored state 0 reads back as the mode's name, the same text as the filter entry.
        EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("STATO")).AsString(), c.state0);
        EXPECT_EQ(w.Browse->stNumero->text(), QStringLiteral("1"));
    }
}

TEST_F(MainWindowTest, ErrorReachingTheLoopIsShownUnderAnItalianCaption)
{
    QWidget named;
    named.setObjectName(QStringLiteral("GLibri"));
    QPushButton unnamed;
    // Qt's inner parts of a named control: the viewport, an unnamed child.
    QWidget viewport(&named);
    viewport.setObjectName(QStringLiteral("qt_scrollarea_viewport"));
    QLineEdit inner(&viewport);
    // A navigator's button: named for the program, hinted for the user.
    QToolButton post;
    post.setObjectName(QStringLiteral("POST"));
    post.setToolTip(QStringLiteral("Conferma"));
    // Each recorded message is caption and text joined by '|'. In these cases the caption is
    // "Errore:" unless the raiser is a button with a tooltip, which then gives the caption. Qt's
    // inner parts of a named control get "Errore:" as well. Abort shows nothing.
    const struct
    {
        QObject *raiser;
        std::function<void()> raise;
        QStringList shown;
    } cases[] = {
        {&named,
         [] { throw DataError(QStringLiteral("Campo obbligatorio")); },
         {QStringLiteral("Errore:|Campo obbligatorio")}},
        {&unnamed, [] { throw std::runtime_error("boom"); }, {QStringLiteral("Errore:|boom")}},
        {&inner, [] { throw std::runtime_error("dentro"); }, {QStringLiteral("Errore:|dentro")}},
        {&post,
         [] { throw DataError(QStringLiteral("Manca la parola")); },
         {QStringLiteral("Conferma|Manca la parola")}},
        {&named, [] { Abort(); }, {}},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        // Guard gives false whenever the call throws, including the silent Abort, and otherwise
        // passes the call's own result through.
        const bool delivered = ErrorReporter::Guard(c.raiser, [&] {
            c.raise();
            return true;
        });
        EXPECT_FALSE(delivered);
        EXPECT_EQ(dialogs.messages(), c.shown);
    }
    // Nothing thrown: delivered as usual.
    EXPECT_TRUE(ErrorReporter::Guard(&named, [] { return true; }));
}

TEST_F(MainWindowTest, WheelGoesToTheControlUnderThePointerNotTheFocusedEdit)
{
    TFMain &w = startMain();
    w.resize(1000, 700);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit *edit = w.Browse->eRicerca;
    edit->setFocus();
    // The offscreen platform finds no window at a screen position: look inside the main window.
    w.wheelRouter->WidgetAt = [&](const QPoint &p) { return w.childAt(w.mapFromGlobal(p)); };

    WheelCounter atGrid, atEdit;
    QWidget *grid = w.Browse->GLibri;
    // The filter goes on the deepest child under the point, which may be a part of the grid rather
    // than the grid itself.
    QWidget *under = w.childAt(w.mapFromGlobal(grid->mapToGlobal(QPoint(20, 20))));
    ASSERT_TRUE(under == grid || grid->isAncestorOf(under));
    under->installEventFilter(&atGrid);
    edit->installEventFilter(&atEdit);

    const QPointF global = grid->mapToGlobal(QPointF(20, 20));
    // Sent to the focused edit while the pointer is over the grid. The router must hand it to the
    // control under the pointer, with the same angle.
    QWheelEvent turn(edit->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &turn);
    EXPECT_EQ(atGrid.count, 1);
    EXPECT_EQ(atEdit.count, 0);
    EXPECT_EQ(atGrid.angle, QPoint(0, -120));

    // Over the edit itself: delivered as usual.
    const QPointF overEdit = edit->mapToGlobal(QPointF(5, 5));
    // The pointer is over the edit itself, one notch up.
    QWheelEvent own(QPointF(5, 5), overEdit, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
    QApplication::sendEvent(edit, &own);
    EXPECT_EQ(atEdit.count, 1);
    EXPECT_EQ(atGrid.count, 1);
}

TEST_F(MainWindowTest, ImagePageSitsInTheEditorAndTheWheelScrollsItsStrip)
{
    TFMain &w = startMain();
    w.resize(1000, 700);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *page = w.findChild<ImagePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cover()->parentWidget(), w.findChild<QWidget *>(QStringLiteral("pCopertina")));
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("pgLibro"));
    tabs->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsImmagini")));
    // Made 998 pixels wide so the scroller's horizontal bar gets a range, checked just after.
    page->Strip()->resize(5 * 194 + 4 + 24, page->Strip()->height());
    QScrollBar *bar = page->Scroller()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Wheel down over the strip moves towards later images.
    QWidget *viewport = page->Scroller()->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(10, 10));
    QWheelEvent turn(QPointF(10, 10), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &turn);
    // One notch down (-120) moves the bar 120 pixels, capped at its maximum: with a maximum of 80,
    // the value is 80.
    EXPECT_EQ(bar->value(), std::min(120, bar->maximum()));
}

TEST(QtUserDialogsTest, SaveNameWithoutExtensionTakesTheChosenTypes)
{
    TempDir dir;
    QString chosen;
    // Queues the dialog's answer before saveFile opens it. typeDown presses Down that many times
    // in the type box, choosing that filter.
    auto answer = [&](int typeDown) {
        QTimer::singleShot(0, [&, typeDown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // An ASSERT here leaves only the queued lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            for (int i = 0; i < typeDown; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("copertina"));
            // accept is called as a slot through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QtUserDialogs dialogs;
        return dialogs.saveFile(QStringLiteral("Salva"), dir.path() + QLatin1Char('/'),
                                QStringLiteral("JPEG Image File (*.jpg);;GIF Image (*.gif);;Tutti i file (*)"),
                                QStringLiteral("jpg"));
    };
    // The filters in order: 0 is JPEG, 1 is GIF, 2 is all files.
    EXPECT_EQ(answer(0), dir.file(QStringLiteral("copertina.jpg")));
    EXPECT_EQ(answer(1), dir.file(QStringLiteral("copertina.gif")));
    EXPECT_EQ(answer(2), dir.file(QStringLiteral("copertina.jpg"))); // no single extension: the default
}

TEST_F(MainWindowTest, ConfermaTakesTheControlsOnlyWhenEveryNumberIsOne)
{
    TFMain &w = startMain();
    w.show();
    PreferencesPage *p = w.Preferenze;
    // The default language is chosen by name among the catalogue's languages.
    EXPECT_EQ(p->cbCFGLingua->currentText(), QStringLiteral("Italiano"));
    EXPECT_EQ(p->cbCFGLingua->findText(QStringLiteral("Tedesco")) >= 0, true);
    // Cases run in order on one page, each starting from what the previous one confirmed. A bad
    // port takes nothing, so the first case keeps language 1 and the fourth keeps the third's 5,
    // 3307, "img/" and "c/". Folders gain a trailing slash, so "img" becomes "img/". In the last
    // case an empty FTP folder becomes "/", while an empty covers folder stays empty.
    const struct
    {
        QString lingua, port, ftpFolder, covers;
        int expLingua, expPort;
        QString expFtp, expCovers;
    } cases[] = {
        // A bad number takes nothing: everything keeps its value, the file is not written.
        {QStringLiteral("Tedesco"), QStringLiteral("abc"), QStringLiteral("img"), QStringLiteral("covers"), 1, 0,
         QString(), QString()},
        {QStringLiteral("Tedesco"), QStringLiteral("3306"), QStringLiteral("img"), QStringLiteral("covers"), 4, 3306,
         QStringLiteral("img/"), QStringLiteral("covers/")},
        {QStringLiteral("Spagnolo"), QStringLiteral("3307"), QStringLiteral("img/"), QStringLiteral("c/"), 5, 3307,
         QStringLiteral("img/"), QStringLiteral("c/")},
        {QStringLiteral("Latino"), QStringLiteral("x"), QStringLiteral("pics"), QStringLiteral("d"), 5, 3307,
         QStringLiteral("img/"), QStringLiteral("c/")},
        {QStringLiteral("Inglese"), QStringLiteral("1"), QString(), QString(), 2, 1, QStringLiteral("/"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lingua.toStdString());
        p->cbCFGLingua->setCurrentIndex(p->cbCFGLingua->findText(c.lingua));
        p->ecfgMySQLPort->setText(c.port);
        p->ecfgFTPFilePath->setText(c.ftpFolder);
        p->eCFGPath->setText(c.covers);
        p->bCFGConferma->click();
        EXPECT_EQ(prefs().DefaultLingua, c.expLingua);
        EXPECT_EQ(prefs().MySQLPort, c.expPort);
        EXPECT_EQ(prefs().FTPFilePath, c.expFtp);
        EXPECT_EQ(prefs().CopertinePath, c.expCovers);
        // The file holds the values confirmed last.
        settingsFile().reload();
        // Language 1 occurs only in the first case, where the file is not written, so the file's
        // contents are checked from the second case on.
        if (c.expLingua != 1) {
            EXPECT_EQ(settingsFile().readInt(QStringLiteral("Preferenze"), QStringLiteral("DefaultLingua"), -1),
                      c.expLingua);
            EXPECT_EQ(settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("FTPFilePath")), c.expFtp);
        }
    }
    // "Annulla" puts back what was confirmed.
    p->cbCFGLingua->setCurrentIndex(p->cbCFGLingua->findText(QStringLiteral("Latino")));
    p->bCFGAnnulla->click();
    // Inglese was the last language confirmed.
    EXPECT_EQ(p->cbCFGLingua->currentText(), QStringLiteral("Inglese"));

    // A stored number the table does not hold is shown as such and kept.
    prefs().DefaultLingua = 99;
    p->bCFGAnnulla->click();
    EXPECT_EQ(p->cbCFGLingua->currentText(), QStringLiteral("n. 99 (non in tabella)"));
    p->bCFGConferma->click();
    // Confirming the page with that entry leaves 99 as it was.
    EXPECT_EQ(prefs().DefaultLingua, 99);
}

TEST_F(MainWindowTest, CoversFolderButtonChoosesAFolderEvenAnEmptyOne)
{
    TFMain &w = startMain();
    // Created empty, the case the test's name singles out.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copertine")));
    QStringList asked;
    QString answer = dir.file(QStringLiteral("copertine"));
    w.Preferenze->ChooseFolder = [&](const QString &caption, const QString &) {
        asked << caption;
        // Gives the folder on the first call and an empty string after, which the second click
        // takes as a cancel.
        return std::exchange(answer, QString());
    };
    w.Preferenze->sbPath->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Scegli la cartella delle immagini")});
    // The chosen folder comes back with a trailing slash.
    EXPECT_EQ(w.Preferenze->eCFGPath->text(), dir.file(QStringLiteral("copertine/")));
    // Cancelled: the text stays.
    w.Preferenze->sbPath->click();
    EXPECT_EQ(w.Preferenze->eCFGPath->text(), dir.file(QStringLiteral("copertine/")));
}

TEST_F(MainWindowTest, ConfermaAppliesAutoEdit)
{
    TFMain &w = startMain();
    w.show();
    // AutoEdit is off at start; Conferma turns it on for DSLibriEdit and DSAutori alike.
    EXPECT_FALSE(arc->DSLibriEdit.AutoEdit());
    w.Preferenze->cbCFGAutoEdit->setChecked(true);
    w.Preferenze->bCFGConferma->click();
    EXPECT_TRUE(arc->DSLibriEdit.AutoEdit());
    EXPECT_TRUE(arc->DSAutori.AutoEdit());
}

TEST_F(MainWindowTest, ProgramEndSavesColumnWidthsAndTheyComeBack)
{
    TFMain &w = startMain();
    const int col = w.Browse->FindBrowseColumn(QStringLiteral("TITOLO"));
    // 200 is the starting width of TITOLO.
    EXPECT_EQ(w.Browse->GLibri->ColumnWidth(col), 200);
    w.Browse->GLibri->SetColumnWidth(col, 321);
    prefs().LastBackup = clock.today();
    // Ending the main window must store the widths without any message. The next start reads 321
    // back.
    main.reset();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
    TFMain &again = startMain();
    EXPECT_EQ(again.Browse->GLibri->ColumnWidth(col), 321);
}

TEST(QtItalian, QuestionsAndFileDialogsSpeakItalian)
{
    // Gives nullptr when the translation is not found, and the test then stops.
    QTranslator *qt = VarnokApplication::LoadQtItalian(nullptr);
    ASSERT_NE(qt, nullptr) << "Qt's Italian translation (qtbase_it.qm) is not installed";
    QMessageBox question;
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QStringLiteral("&Sì"));
    EXPECT_EQ(question.button(QMessageBox::Cancel)->text(), QStringLiteral("Annulla"));
    QFileDialog files;
    // Only Qt's own dialog has the lookInLabel child checked below.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Cerca in:"));
    // The kind column of the file list, which Qt's own Italian leaves in English.
    const QAbstractFileIconProvider kinds;
    // QAbstractFileIconProvider names the kind of the temp folder, and the Italian setup must make
    // it "Cartella".
    EXPECT_EQ(kinds.type(QFileInfo(QDir::tempPath())), QStringLiteral("Cartella"));
    // Removed and deleted so that later tests run with no Italian translator installed.
    QCoreApplication::removeTranslator(qt);
    delete qt;
}

TEST_F(MainWindowTest, TermSignalEndsThroughTheNormalEnd)
{
    TFMain &w = startMain();
    w.show();
    const int col = w.Browse->FindBrowseColumn(QStringLiteral("TITOLO"));
    w.Browse->GLibri->SetColumnWidth(col, 277);
    prefs().LastBackup = clock.today();
    // term lives until the test's end, covering the raise below.
    TermSignals term(&w);
    std::raise(SIGTERM);
    // Waits up to 5000 ms, running the event loop, for the window to hide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
    // The end sequence ran: the column widths are in the settings file.
    main.reset();
    TFMain &again = startMain();
    // 277 can only come from the settings written by the end sequence.
    EXPECT_EQ(again.Browse->GLibri->ColumnWidth(col), 277);
}
