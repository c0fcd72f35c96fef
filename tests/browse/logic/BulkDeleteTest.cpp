// "Cancella libri" stopped by an item another desk holds: the same plain
// words as the editor, and how many items went before the stop.
#include "browse/logic/BulkCommands.h"
#include "support/ArcFixture.h"

namespace {

class BulkDeleteTest : public ArcFixture
{
};

TEST_F(BulkDeleteTest, AnItemHeldElsewhereStopsTheDeleteInPlainWordsWithTheCountSoFar)
{
    TArc &a = open();
    addItems(4);
    a.Varnok.SetFilter(QStringLiteral("LIBRI.TITOLO LIKE 'T%'"));
    a.ReopenBrowse();
    ASSERT_EQ(a.Varnok.RecordCount(), 4);

    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction held(other);
    fb::Statement(held, QStringLiteral("UPDATE LIBRI SET POSIZIONE = 'qui' WHERE ID = 3")).execute();

    dialogs.queueButton(UserDialogs::Yes);
    BulkCommands(a).CancellaLibri();
    held.rollback();
    other.detach();
    EXPECT_EQ(dialogs.messages().mid(1),
              (QStringList{QStringLiteral("Attenzione:|Il libro è in modifica su un altro computer. Riprova fra poco."),
                           QStringLiteral("Attenzione:|Comando interrotto.\nLibri cancellati: 2")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(ID) FROM (SELECT ID FROM LIBRI ORDER BY ID)")).toString(),
              QStringLiteral("3,4"));
}

} // namespace
