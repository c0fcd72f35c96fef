/*
 * Builds the "Musica" tab's panel. It holds the titles, kind, state, ISBN/EAN, position, cycle,
 * anthology, support, format, audio, duration, label, series, number, price and category. All are
 * bound to DSLibriEdit through the EditorControls helpers and laid out in a grid, with the author
 * entry to its right. GeneralPanel binds the same source, so both tabs show and edit one row, and
 * several fields, such as TITOLO, TIPO and cCollana, appear on both. ItemEditor takes the kind
 * box, the lookups, the "+" buttons and the image button through accessors. It connects the
 * buttons and wires right-click clearing for every lookup here except the publisher.
 */
#include "browse/editor/MusicPanel.h"

#include "browse/editor/AuthorEntry.h"
#include "browse/editor/EditorControls.h"
#include "catalogue/DataModule.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/ToolButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

using namespace EditorControls;

MusicPanel::MusicPanel(TArc &arc, ItemCommands &commands, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pFastMusic"));
    // All controls bind to the edit source, the same one GeneralPanel uses.
    DataSource *ds = &arc.DSLibriEdit;
    auto *g = new QGridLayout;
    // The trailing 3 lets the title rows run under both label/field pairs of the rows below, whose
    // second pair starts at column 2.
    place(g, 0, 0, QStringLiteral("Titolo"), edit(this, QStringLiteral("eMusicaTitolo"), ds, QStringLiteral("TITOLO")),
          3);
    place(g, 1, 0, QStringLiteral("Titolo originale"),
          memo(this, QStringLiteral("mMusicaTitOriginale"), ds, QStringLiteral("TITORIGINALE")), 3);
    m_tipo = combo(this, QStringLiteral("cbMusicaTipo"), ds, QStringLiteral("TIPO"));
    m_stato = combo(this, QStringLiteral("cbMusicaStato"), ds, QStringLiteral("STATO"));
    place(g, 2, 0, QStringLiteral("Tipo"), m_tipo);
    place(g, 2, 2, QStringLiteral("Stato"), m_stato);
    place(g, 3, 0, QStringLiteral("ISBN/EAN"), edit(this, QStringLiteral("eMusicaIsbn"), ds, QStringLiteral("ISBN")));
    place(g, 3, 2, QStringLiteral("Posizione"),
          edit(this, QStringLiteral("eMusicaPosizione"), ds, QStringLiteral("POSIZIONE")));
    place(g, 4, 0, QStringLiteral("Ciclo"), edit(this, QStringLiteral("eMusicaCiclo"), ds, QStringLiteral("CICLO")));
    // The checkbox sits alone in column 3 with no grid label, so its own text "Antologia " is its
    // caption.
    g->addWidget(
        check(this, QStringLiteral("cbMusicaAntologia"), ds, QStringLiteral("ANTOLOGIA"), QStringLiteral("Antologia ")),
        4, 3);
    // Support, format and audio are music-only lookups. ItemEditor adds them to the boxes that
    // clear on a right click.
    m_supporto = lookup(this, QStringLiteral("lkMusicaSupporto"), ds, QStringLiteral("cSupporto"));
    m_formato = lookup(this, QStringLiteral("lkMusicaFormato"), ds, QStringLiteral("cFormato"));
    m_audio = lookup(this, QStringLiteral("lkMusicaAudio"), ds, QStringLiteral("cAudio"));
    place(g, 5, 0, QStringLiteral("Supporto"), m_supporto);
    place(g, 5, 2, QStringLiteral("Formato"), m_formato);
    place(g, 6, 0, QStringLiteral("Audio"), m_audio);
    place(g, 6, 2, QStringLiteral("Durata"), edit(this, QStringLiteral("eMusicaDurata"), ds, QStringLiteral("DURATA")));

    // This lookup is labelled "Etichetta" below but binds the same cEditore field as the general
    // panel's "Editore".
    m_editore = lookup(this, QStringLiteral("lkMusicaEditore"), ds, QStringLiteral("cEditore"));
    m_newEditore = NamedToolButton(this, QStringLiteral("sbMusicaEditoreInsert"), QStringLiteral("+"),
                                   QStringLiteral("Inserisci nuovo editore"));
    m_collana = lookup(this, QStringLiteral("lkMusicaCollana"), ds, QStringLiteral("cCollana"));
    m_newCollana = NamedToolButton(this, QStringLiteral("sbMusicaCollanaInsert"), QStringLiteral("+"),
                                   QStringLiteral("Inserisci nuova collana"));
    m_categoria = lookup(this, QStringLiteral("lkMusicaCategoria"), ds, QStringLiteral("cCategoria"));
    m_newCategoria = NamedToolButton(this, QStringLiteral("sbMusicaCategoriaInsert"), QStringLiteral("+"),
                                     QStringLiteral("Inserisci nuova categoria"));
    // With 2 as the last argument to place, the lookup leaves column 3 free for its "+" button.
    // Rows 8 and 10 repeat this for series and category.
    place(g, 7, 0, QStringLiteral("Etichetta"), m_editore, 2);
    g->addWidget(m_newEditore, 7, 3);
    place(g, 8, 0, QStringLiteral("Collana"), m_collana, 2);
    g->addWidget(m_newCollana, 8, 3);
    place(g, 9, 0, QStringLiteral("Numero"),
          edit(this, QStringLiteral("eMusicaNumColl"), ds, QStringLiteral("NUMCOLL")));
    place(g, 9, 2, QStringLiteral("Prezzo"), edit(this, QStringLiteral("eMusicaPrezzo"), ds, QStringLiteral("PREZZO")));
    place(g, 10, 0, QStringLiteral("Categoria"), m_categoria, 2);
    g->addWidget(m_newCategoria, 10, 3);
    // The image button is only created here. ItemEditor connects it to its OnAcquireImage
    // callback.
    m_acquire = NamedToolButton(this, QStringLiteral("sbMusicaAcquisisci"), QStringLiteral("Immagine"),
                                QStringLiteral("Acquisisci immagine"));
    g->addWidget(m_acquire, 11, 3);

    // The music panel passes AuthorRole where the general panel passes 0, and names its grid
    // gMusicaAutori.
    m_authors =
        new AuthorEntry(arc, commands, QStringLiteral("Musica"), QStringLiteral("gMusicaAutori"), AuthorRole, this);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    // Stretch 3 against 2 gives the field grid three fifths of the spare width and the author
    // entry two fifths.
    h->addLayout(g, 3);
    h->addWidget(m_authors, 2);
}
