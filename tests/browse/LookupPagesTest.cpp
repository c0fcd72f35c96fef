// The lookup pages: the "Tabelle" layout and the web addresses they open.
#include "support/MainWindowFixture.h"

#include "browse/LookupPage.h"
#include "browse/TablesPage.h"
#include "browse/logic/WebLinks.h"

#include <QGroupBox>

TEST_F(MainWindowTest, TabelleKeepsSixEqualCellsOnResize)
{
    TFMain &w = startMain();
    TablesPage *page = w.Tabelle;
    const QStringList order = {QStringLiteral("Categorie"), QStringLiteral("Lingue"), QStringLiteral("Tipo Autori"),
                               QStringLiteral("Supporti"),  QStringLiteral("Audio"),  QStringLiteral("Formati")};
    for (QSize size : {QSize(900, 600), QSize(1001, 457)}) {
        page->resize(size);
        page->tsTabelleResize();
        const int cw = page->contentsRect().width() / 3, ch = page->contentsRect().height() / 2;
        ASSERT_EQ(page->groups().size(), 6);
        for (int i = 0; i < 6; ++i) {
            QGroupBox *g = page->groups()[i];
            EXPECT_EQ(g->title(), order[i]);
            EXPECT_EQ(g->geometry(), QRect((i % 3) * cw, (i / 3) * ch, cw, ch)) << i;
        }
    }
}

TEST(WebLinks, AddressesBuiltForLinksNamesAndFilms)
{
    const struct
    {
        QString in, out;
    } links[] = {
        {QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/a")},
        {QStringLiteral("HTTP://example.org"), QStringLiteral("HTTP://example.org")},
        {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org")},
        {QString(), QString()},
    };
    for (const auto &l : links)
        EXPECT_EQ(WebLinks::EntryUrl(l.in), l.out);
    EXPECT_EQ(
        WebLinks::WikipediaUrl(QStringLiteral("  Gabriel  García Márquez ")),
        QStringLiteral("http://it.wikipedia.org/w/index.php?title=Special:Search&search=Gabriel++García+Márquez"));
    EXPECT_EQ(WebLinks::ImdbUrl(QStringLiteral("62622")), QStringLiteral("http://www.imdb.com/title/tt62622"));
    EXPECT_TRUE(WebLinks::ImdbUrl(QString()).isEmpty());
}

TEST_F(MainWindowTest, LookupPagesOpenTheCurrentEntrysAddresses)
{
    startArc();
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, LINK) VALUES (901, 'Aaa  Bbb', 'www.aaa.it')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (901, 'Senza link')"));
    TFMain &w = startMain();
    ASSERT_TRUE(arc->TAutori.Locate(QStringLiteral("ID"), 901));
    w.Autori->Apripagina1Click();
    w.Autori->sbWikipediaClick();
    ASSERT_TRUE(arc->TEditori.Locate(QStringLiteral("ID"), 901));
    w.Editori->Apripagina1Click(); // no link: nothing
    EXPECT_EQ(
        urls.opened,
        (QStringList{QStringLiteral("http://www.aaa.it"),
                     QStringLiteral("http://it.wikipedia.org/w/index.php?title=Special:Search&search=Aaa++Bbb")}));
}
