/*
 * Checks TranslateWindow against a language file named after the code ("EN.ini") in the settings
 * directory. Captions and tooltips are replaced from [Traslated] keys of the form
 * <window>_<control>, with _Hint for the tooltip. Texts without a usable translation are written
 * to [Untraslated] for later translation. Window builds a dialog with one control of each relevant
 * kind, plus a label with no object name. Without a language file nothing is changed and no file
 * is created.
 */
#include "core/Config.h"
#include "core/IniFile.h"
#include "support/SettingsFixture.h"
#include "widgets/Translation.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A small window with one control of each kind that matters.
struct Window
{
    Window()
    {
        w.setObjectName(QStringLiteral("FProva"));
        auto *layout = new QVBoxLayout(&w);
        // Names each control and adds it to the layout, returning it so the caller can cast to its
        // own type.
        auto add = [&](QWidget *c, const char *name) {
            c->setObjectName(QLatin1String(name));
            layout->addWidget(c);
            return c;
        };
        lTitolo = static_cast<QLabel *>(add(new QLabel(QStringLiteral("Titolo")), "lTitolo"));
        bOK = static_cast<QPushButton *>(add(new QPushButton(QStringLiteral("&Conferma")), "bOK"));
        bOK->setToolTip(QStringLiteral("Salva le modifiche"));
        cbAuto = static_cast<QCheckBox *>(add(new QCheckBox(QStringLiteral("Auto edit")), "cbAuto"));
        gMySQL = static_cast<QGroupBox *>(add(new QGroupBox(QStringLiteral("MySQL")), "gMySQL"));
        eNome = static_cast<QLineEdit *>(add(new QLineEdit(QStringLiteral("Mario")), "eNome"));
        eNome->setToolTip(QStringLiteral("Nome del cliente"));
        sbRipeti = static_cast<QToolButton *>(add(new QToolButton, "sbRipeti"));
        sbRipeti->setToolTip(QStringLiteral("Inserimenti ripetuti"));
        // Left unnamed to check that a caption with no object name is keyed by class and counter
        // (FProva_QLabel1).
        layout->addWidget(new QLabel(QStringLiteral("senza nome")));
        pcPagine = static_cast<QTabWidget *>(add(new QTabWidget, "pcPagine"));
        auto *page = new QWidget;
        // The page is named so the tab caption is keyed by the page (FProva_tsElenco), not by the
        // tab widget.
        page->setObjectName(QStringLiteral("tsElenco"));
        pcPagine->addTab(page, QStringLiteral("Elenco"));
    }
    QDialog w;
    QLabel *lTitolo;
    QPushButton *bOK;
    QCheckBox *cbAuto;
    QGroupBox *gMySQL;
    QLineEdit *eNome;
    QToolButton *sbRipeti;
    QTabWidget *pcPagine;
};

class TranslationTest : public SettingsFixture
{
protected:
    QString languageFile() const { return dir.file("EN.ini"); }
};

TEST_F(TranslationTest, NoLanguageFileLeavesItalianAndWritesNothing)
{
    Window win;
    TranslateWindow(&win.w, QStringLiteral("EN"));
    EXPECT_EQ(win.lTitolo->text(), QStringLiteral("Titolo"));
    EXPECT_EQ(win.bOK->toolTip(), QStringLiteral("Salva le modifiche"));
    EXPECT_FALSE(QFile::exists(languageFile()));
    // Neither the language file nor the settings file may be created when there is nothing to
    // translate.
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(TranslationTest, TranslatesKnownKeysAndRecordsTheRest)
{
    {
        QFile f(languageFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "@" as a value stands for a missing translation. The eNome entry exists to show that
        // line edits are not translated.
        f.write("[Traslated]\n"
                "FProva_lTitolo=Title\n"
                "FProva_bOK_Hint=Save the changes\n"
                "FProva_tsElenco=List\n"
                "FProva_gMySQL=@\n"
                "FProva_eNome=Name\n");
    }
    Window win;
    TranslateWindow(&win.w, QStringLiteral("EN"));
    EXPECT_EQ(win.lTitolo->text(), QStringLiteral("Title"));
    // Only the hint of bOK is translated, so its caption stays and is recorded as untranslated.
    EXPECT_EQ(win.bOK->text(), QStringLiteral("&Conferma"));
    EXPECT_EQ(win.bOK->toolTip(), QStringLiteral("Save the changes"));
    EXPECT_EQ(win.pcPagine->tabText(0), QStringLiteral("List"));
    EXPECT_EQ(win.gMySQL->title(), QStringLiteral("MySQL")) << "@ marks a missing translation";
    EXPECT_EQ(win.eNome->text(), QStringLiteral("Mario")) << "text boxes are never translated";
    EXPECT_EQ(win.eNome->toolTip(), QStringLiteral("Nome del cliente"));

    IniFile lang(languageFile());
    // Expected untranslated keys, in the order the controls were added: bOK's caption, cbAuto, the
    // "@" group box, the tool button's hint (it has no caption) and the unnamed label. The line
    // edit's hint is neither translated nor recorded.
    EXPECT_EQ(lang.keys("Untraslated"),
              QStringList({"FProva_bOK", "FProva_cbAuto", "FProva_gMySQL", "FProva_sbRipeti_Hint", "FProva_QLabel1"}));
    EXPECT_EQ(lang.readString("Untraslated", "FProva_QLabel1"), QStringLiteral("senza nome"))
        << "a caption without a name gets a key too";
    EXPECT_EQ(lang.readString("Untraslated", "FProva_bOK"), QStringLiteral("&Conferma"));
    EXPECT_EQ(lang.readString("Untraslated", "FProva_sbRipeti_Hint"), QStringLiteral("Inserimenti ripetuti"));
    EXPECT_EQ(lang.readString("Traslated", "FProva_lTitolo"), QStringLiteral("Title")) << "translations kept";
}
} // namespace
