/*
 * Builds the item editor's Libro, Commercio and Media pages, each a grid of controls bound to
 * fields of DSLibriEdit through the EditorControls builders. The constructor creates the three
 * pages as children of OWNER and fills them in turn; this object is a child of OWNER as well. It
 * keeps pointers only to the controls the caller wires up later: the Oggi, IMDb and Cerca dati
 * buttons, the ISBN and discount boxes, and the lookup boxes ClearableLookups returns. A double
 * click on the read-only discount box passes through this object's event filter and is re-emitted
 * as discountDoubleClicked.
 */
#include "browse/editor/BookPages.h"

#include "browse/editor/EditorControls.h"
#include "catalogue/DataModule.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/ToolButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

using namespace EditorControls;

BookPages::BookPages(TArc &arc, QWidget *owner) : QObject(owner)
{
    m_book = new QWidget(owner);
    m_book->setObjectName(QStringLiteral("tsLibro"));
    m_commerce = new QWidget(owner);
    m_commerce->setObjectName(QStringLiteral("tsCommercio"));
    m_media = new QWidget(owner);
    m_media->setObjectName(QStringLiteral("tsMedia"));
    buildBook(arc);
    buildCommerce(arc);
    buildMedia(arc);
}

void BookPages::buildBook(TArc &arc)
{
    QWidget *p = m_book;
    DataSource *ds = &arc.DSLibriEdit;
    auto *g = new QGridLayout(p);
    // place puts each caption in column COL and its control in COL + 1, so this page holds two
    // caption and control pairs per row, in columns 0-1 and 2-3.
    place(g, 0, 0, QStringLiteral("Prezzo"), edit(p, QStringLiteral("ePrezzo"), ds, QStringLiteral("PREZZO")));
    place(g, 0, 2, QStringLiteral("Lire/Euro"), edit(p, QStringLiteral("eLem"), ds, QStringLiteral("LEM")));
    m_isbn = edit(p, QStringLiteral("eIsbn"), ds, QStringLiteral("ISBN"));
    m_findByIsbn =
        NamedToolButton(p, QStringLiteral("sbCercaDati"), QStringLiteral("Cerca dati"), QStringLiteral("Cerca dati"));
    // The ISBN box and its Cerca dati button share one grid cell through a margin-free row, and
    // the box takes all of the row's stretch.
    auto *isbnBox = new QWidget(p);
    auto *isbnRow = new QHBoxLayout(isbnBox);
    isbnRow->setContentsMargins(0, 0, 0, 0);
    isbnRow->addWidget(m_isbn, 1);
    isbnRow->addWidget(m_findByIsbn);
    place(g, 1, 0, QStringLiteral("ISBN"), isbnBox);
    place(g, 1, 2, QStringLiteral("Posizione"), edit(p, QStringLiteral("ePosizione"), ds, QStringLiteral("POSIZIONE")));
    // Both language boxes list ID and NOME from DSLingue and store the chosen key in LINGUA and
    // LINGUA_ORIG.
    m_lingua = lookupList(p, QStringLiteral("lkLingua"), ds, QStringLiteral("LINGUA"), &arc.DSLingue);
    m_linguaOrig = lookupList(p, QStringLiteral("lkLinguaOrig"), ds, QStringLiteral("LINGUA_ORIG"), &arc.DSLingue);
    place(g, 2, 0, QStringLiteral("Lingua"), m_lingua);
    place(g, 2, 2, QStringLiteral("Lingua orig."), m_linguaOrig);
    place(g, 3, 0, QStringLiteral("Anno orig."), edit(p, QStringLiteral("eAnnoOrig"), ds, QStringLiteral("ANNOORIG")));
    place(g, 3, 2, QStringLiteral("Ciclo"), edit(p, QStringLiteral("eCiclo"), ds, QStringLiteral("CICLO")));
    place(g, 4, 0, QStringLiteral("Volume n."), edit(p, QStringLiteral("eVolNum"), ds, QStringLiteral("VOLNUM")));
    // The check box carries its own text, so it goes straight into column 3 with no caption,
    // beside Volume n.
    g->addWidget(check(p, QStringLiteral("cbAntologia"), ds, QStringLiteral("ANTOLOGIA"), QStringLiteral("Antologia ")),
                 4, 3);
    // A span of 3 stretches the memo over columns 1-3, the full width of both pairs.
    place(g, 5, 0, QStringLiteral("Condizioni"),
          memo(p, QStringLiteral("mCondizioni"), ds, QStringLiteral("CONDIZIONI")), 3);
    place(g, 6, 0, QStringLiteral("Anno"), edit(p, QStringLiteral("eAnno"), ds, QStringLiteral("ANNO")));
    place(g, 6, 2, QStringLiteral("Edizione"), edit(p, QStringLiteral("eEdizione"), ds, QStringLiteral("EDIZIONE")));
    place(g, 7, 0, QStringLiteral("Letto"), combo(p, QStringLiteral("cbLetto"), ds, QStringLiteral("LETTO")));
    place(g, 7, 2, QStringLiteral("Comprato il"),
          edit(p, QStringLiteral("eCompraData"), ds, QStringLiteral("COMPRADATA")));
    // Row 8 takes all the extra height, which keeps rows 0-7 packed at the top of the page.
    g->setRowStretch(8, 1);
}

void BookPages::buildCommerce(TArc &arc)
{
    QWidget *p = m_commerce;
    DataSource *ds = &arc.DSLibriEdit;
    auto *g = new QGridLayout(p);
    place(g, 0, 0, QStringLiteral("Prezzo acquisto"),
          edit(p, QStringLiteral("eCompraPrezzo"), ds, QStringLiteral("COMPRAPREZZO")));
    // The right-hand pairs use columns 3-4, which leaves column 2 empty and column 5 free for the
    // Oggi buttons. PREZZO is also bound on the Libro page, and COMPRADATA is bound there too.
    place(g, 0, 3, QStringLiteral("Prezzo"), edit(p, QStringLiteral("eCommPrezzo"), ds, QStringLiteral("PREZZO")));
    place(g, 1, 0, QStringLiteral("Comprato da"),
          edit(p, QStringLiteral("eCompraDove"), ds, QStringLiteral("COMPRADOVE")));
    place(g, 1, 3, QStringLiteral("Comprato il"),
          edit(p, QStringLiteral("eCommCompraData"), ds, QStringLiteral("COMPRADATA")));
    m_boughtToday =
        NamedToolButton(p, QStringLiteral("sbCompratoOggi"), QStringLiteral("Oggi"), QStringLiteral("Oggi"));
    g->addWidget(m_boughtToday, 1, 5);
    place(g, 2, 0, QStringLiteral("Venduto a"), edit(p, QStringLiteral("eVendiChi"), ds, QStringLiteral("VENDICHI")));
    place(g, 2, 3, QStringLiteral("Venduto il"),
          edit(p, QStringLiteral("eVendiData"), ds, QStringLiteral("VENDIDATA")));
    m_soldToday = NamedToolButton(p, QStringLiteral("sbVendutoOggi"), QStringLiteral("Oggi"), QStringLiteral("Oggi"));
    g->addWidget(m_soldToday, 2, 5);
    place(g, 3, 0, QStringLiteral("Sito"), edit(p, QStringLiteral("eSito"), ds, QStringLiteral("SITO")));
    place(g, 3, 3, QStringLiteral("Novità"), edit(p, QStringLiteral("eNovita"), ds, QStringLiteral("NOVITA")));
    // cSconto is bound like the other fields but made read-only; the filter installed below
    // catches double clicks on it.
    m_sconto = edit(p, QStringLiteral("eSconto"), ds, QStringLiteral("cSconto"));
    m_sconto->SetReadOnlyControl(true);
    m_sconto->setToolTip(QStringLiteral("Sconto"));
    m_sconto->installEventFilter(this);
    place(g, 4, 0, QStringLiteral("Sconto"), m_sconto);
    // Note spans columns 1-4, as far as the right-hand boxes.
    place(g, 5, 0, QStringLiteral("Note"), memo(p, QStringLiteral("mNote"), ds, QStringLiteral("NOTE")), 4);
    g->setRowStretch(6, 1);
}

void BookPages::buildMedia(TArc &arc)
{
    QWidget *p = m_media;
    DataSource *ds = &arc.DSLibriEdit;
    auto *g = new QGridLayout(p);
    place(g, 0, 0, QStringLiteral("Aspect ratio"),
          edit(p, QStringLiteral("eAspectRatio"), ds, QStringLiteral("ASPECTRATIO")));
    place(g, 0, 2, QStringLiteral("Durata"), edit(p, QStringLiteral("eDurata"), ds, QStringLiteral("DURATA")));
    // These boxes are bound to lookup fields of the item, which supply their lists; no explicit
    // list source is given.
    m_supporto = lookup(p, QStringLiteral("lkSupporto"), ds, QStringLiteral("cSupporto"));
    m_formato = lookup(p, QStringLiteral("lkFormato"), ds, QStringLiteral("cFormato"));
    m_audio = lookup(p, QStringLiteral("lkAudio"), ds, QStringLiteral("cAudio"));
    place(g, 1, 0, QStringLiteral("Supporto"), m_supporto);
    place(g, 1, 2, QStringLiteral("Formato"), m_formato);
    place(g, 2, 0, QStringLiteral("Regione"), edit(p, QStringLiteral("eRegione"), ds, QStringLiteral("REGIONE")));
    place(g, 2, 2, QStringLiteral("Num. supporti"), edit(p, QStringLiteral("eNumSupp"), ds, QStringLiteral("NUMSUPP")));
    place(g, 3, 0, QStringLiteral("Voto"), edit(p, QStringLiteral("eVoto"), ds, QStringLiteral("VOTO")));
    place(g, 3, 2, QStringLiteral("Copie"), edit(p, QStringLiteral("eCopie"), ds, QStringLiteral("COPIE")));
    place(g, 4, 0, QStringLiteral("Altezza"), edit(p, QStringLiteral("eAltezza"), ds, QStringLiteral("ALTEZZA")));
    place(g, 4, 2, QStringLiteral("Larghezza"), edit(p, QStringLiteral("eLarghezza"), ds, QStringLiteral("LARGHEZZA")));
    place(g, 5, 0, QStringLiteral("IMDB"), edit(p, QStringLiteral("eImdb"), ds, QStringLiteral("IMDB")));
    m_filmPage =
        NamedToolButton(p, QStringLiteral("SpeedButton11"), QStringLiteral("IMDb"), QStringLiteral("apre link"));
    // The IMDb button sits in column 2, where the other rows place their right-hand captions,
    // beside the IMDB box.
    g->addWidget(m_filmPage, 5, 2);
    place(g, 6, 0, QStringLiteral("Audio"), m_audio);
    place(g, 6, 2, QStringLiteral("Letto"), combo(p, QStringLiteral("cbMediaLetto"), ds, QStringLiteral("LETTO")));
    g->setRowStretch(7, 1);
}

std::vector<DBLookupComboBox *> BookPages::ClearableLookups() const
{
    // The boxes are returned in build order. They are children of the pages, so the pointers last
    // as long as the pages do.
    return {m_lingua, m_linguaOrig, m_supporto, m_formato, m_audio};
}

bool BookPages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sconto && event->type() == QEvent::MouseButtonDblClick)
        emit discountDoubleClicked();
    return QObject::eventFilter(watched, event);
}
