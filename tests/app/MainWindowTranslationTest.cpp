// The language file on the real main window and on a window made later.
#include "support/MainWindowFixture.h"

#include "browse/LookupPage.h"
#include "browse/MergeWindow.h"
#include "core/IniFile.h"
#include "widgets/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

namespace {

// Returns the first label found anywhere under root whose buddy widget has the given object name,
// so a field's caption is reached through the field itself; nullptr when no label points to it.
QLabel *labelFor(QWidget *root, const QString &buddyName)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->buddy() && l->buddy()->objectName() == buddyName)
            return l;
    return nullptr;
}

// Returns the first label under root whose text matches exactly, for captions that have no buddy
// to look them up by; nullptr when none matches.
QLabel *labelWithin(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTest, EveryCaptionGetsAKeyAndLaterWindowsAreTranslatedToo)
{
    QFile lang(dir.file(QStringLiteral("EN.ini")));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    // A key joins the form name and the widget name with underscores; the _Label form is checked
    // below against the label whose buddy is that widget, and the bare form against the page's tab
    // caption.
    lang.write("[Traslated]\n"
               "FMain_eTitolo_Label=Title\n"
               "FMain_cbCFGLingua_Label=Language\n"
               "FMain_tsParole_QLabel1=Available words\n"
               "FMain_tsLibri=Books\n"
               "FDataMerge_bAnnulla=Cancel\n");
    // Closed before the main window starts, so the whole file is on disk when the captions are
    // read.
    lang.close();

    TFMain &w = startMain();
    WindowTranslator translator(QStringLiteral("EN"));
    // Editor caption, preferences form label, link page caption, page tab.
    ASSERT_NE(labelFor(&w, QStringLiteral("eTitolo")), nullptr);
    EXPECT_EQ(labelFor(&w, QStringLiteral("eTitolo"))->text(), QStringLiteral("Title"));
    EXPECT_EQ(labelFor(&w, QStringLiteral("cbCFGLingua"))->text(), QStringLiteral("Language"));
    // This caption has no buddy, so it is looked up by text inside its own page.
    EXPECT_NE(labelWithin(w.findChild<QWidget *>(QStringLiteral("tsParole")), QStringLiteral("Available words")),
              nullptr);
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("Books"));

    // Every other caption of the window waits in [Untraslated] with its Italian text.
    IniFile file(lang.fileName());
    // Values are collected rather than keys, because the check compares the Italian text on
    // screen, not the key names.
    QSet<QString> recorded;
    for (const QString &key : file.keys(QStringLiteral("Untraslated")))
        recorded << file.readString(QStringLiteral("Untraslated"), key);
    QStringList missing;
    // Empty captions, Qt's own helper widgets (named qt_...) and widgets that belong to another
    // top-level window are skipped; only the main window's own captions must be recorded.
    const auto check = [&](QWidget *c, const QString &caption) {
        // INI values lose their outer blanks.
        if (!caption.isEmpty() && !c->objectName().startsWith(QLatin1String("qt_")) &&
            !recorded.contains(caption.trimmed()) && c->window() == &w)
            missing << caption;
    };
    for (QLabel *l : w.findChildren<QLabel *>())
        check(l, l->text());
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        check(b, b->text());
    for (QGroupBox *g : w.findChildren<QGroupBox *>())
        check(g, g->title());
    // These four now show English, so they are not expected among the untranslated values.
    const QStringList translated = {"Title", "Language", "Available words", "Books"};
    for (const QString &t : translated)
        missing.removeAll(t);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(" | ")).toStdString();
    // Spot checks: the ampersand of a mnemonic is kept exactly as the caption holds it.
    for (const char *italian :
         {"Altre lingue", "Lingue sottotitoli", "Immagini", "Editore", "Commento/Riassunto", "&Merge..."})
        EXPECT_TRUE(recorded.contains(QString::fromUtf8(italian))) << italian;

    // The merge window is made at its first use and shows translated.
    QString cancel;
    // A zero timer fires only once an event loop runs, here inside the merge window's modal loop.
    // It reads the cancel caption and rejects the window so that trigger() can return.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(w.FDataMerge, nullptr);
        auto *b = w.FDataMerge->findChild<QPushButton *>(QStringLiteral("bAnnulla"));
        cancel = b ? b->text() : QString();
        w.FDataMerge->reject();
    });
    // Returns only after the merge window has been closed by the timer above.
    w.Autori->findChild<QAction *>(QStringLiteral("pmAutoriMerge"))->trigger();
    EXPECT_EQ(cancel, QStringLiteral("Cancel"));
    // Read again after the merge window was built: its bUnisci caption has no key in the file, so
    // it now sits in [Untraslated] with its Italian text.
    IniFile after(lang.fileName());
    EXPECT_EQ(after.readString(QStringLiteral("Untraslated"), QStringLiteral("FDataMerge_bUnisci")),
              QStringLiteral("&Unisci"));
}
