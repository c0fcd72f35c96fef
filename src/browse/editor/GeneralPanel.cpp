/*
 * Builds the general fields of the "Normale" tab. Each control is bound through the EditorControls
 * helpers to the data module's DSLibriEdit source, so it shows and edits the current row of the
 * edit table. The grid puts kind, code and state on row 0 and the two titles under them.
 * Publisher, series and category lookups each get a "+" button in column 4, and the author entry
 * sits below, taking the leftover height. The "+" buttons and the suggest action are only made
 * here; ItemEditor reaches them through the accessors and connects them to its own handlers.
 */
#include "browse/editor/GeneralPanel.h"

#include "browse/editor/AuthorEntry.h"
#include "browse/editor/EditorControls.h"
#include "catalogue/DataModule.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/ToolButton.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorControls;

GeneralPanel::GeneralPanel(TArc &arc, ItemCommands &commands, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pGenerale"));
    // Every control binds to the edit source, not the browse source. MusicPanel binds the same
    // source and the same field names, so both tabs edit one row.
    DataSource *ds = &arc.DSLibriEdit;
    auto *g = new QGridLayout;
    m_tipo = combo(this, QStringLiteral("cbTipo"), ds, QStringLiteral("TIPO"));
    m_codice = edit(this, QStringLiteral("eCodice"), ds, QStringLiteral("CODICE"));
    m_stato = combo(this, QStringLiteral("cbStato"), ds, QStringLiteral("STATO"));
    place(g, 0, 0, QStringLiteral("Tipo"), m_tipo);
    place(g, 0, 2, QStringLiteral("Codice"), m_codice);
    place(g, 0, 4, QStringLiteral("Stato"), m_stato);
    // The trailing 5 passed to place lets the title rows run under the three label/field pairs of
    // row 0, which start at columns 0, 2 and 4.
    place(g, 1, 0, QStringLiteral("Titolo"), edit(this, QStringLiteral("eTitolo"), ds, QStringLiteral("TITOLO")), 5);
    place(g, 2, 0, QStringLiteral("Titolo originale"),
          memo(this, QStringLiteral("mTitOriginale"), ds, QStringLiteral("TITORIGINALE")), 5);

    m_editore = lookup(this, QStringLiteral("lkEditore"), ds, QStringLiteral("cEditore"));
    m_newEditore = NamedToolButton(this, QStringLiteral("sbEditoreInsert"), QStringLiteral("+"),
                                   QStringLiteral("Inserisci nuovo editore"));
    m_collana = lookup(this, QStringLiteral("lkCollana"), ds, QStringLiteral("cCollana"));
    m_newCollana = NamedToolButton(this, QStringLiteral("sbCollanaInsert"), QStringLiteral("+"),
                                   QStringLiteral("Inserisci nuova collana"));
    m_categoria = lookup(this, QStringLiteral("lkCategoria"), ds, QStringLiteral("cCategoria"));
    m_newCategoria = NamedToolButton(this, QStringLiteral("sbCategoriaInsert"), QStringLiteral("+"),
                                     QStringLiteral("Inserisci nuova categoria"));
    place(g, 3, 0, QStringLiteral("Editore"), m_editore, 3);
    // The "+" button takes column 4, just past the lookup that place put at column 0 with 3 as its
    // last argument. Rows 4 and 6 repeat this pattern for series and category.
    g->addWidget(m_newEditore, 3, 4);
    place(g, 4, 0, QStringLiteral("Collana"), m_collana, 3);
    g->addWidget(m_newCollana, 4, 4);
    place(g, 5, 0, QStringLiteral("Numero"), edit(this, QStringLiteral("eNumColl"), ds, QStringLiteral("NUMCOLL")));
    place(g, 6, 0, QStringLiteral("Categoria"), m_categoria, 3);
    g->addWidget(m_newCategoria, 6, 4);

    // The general panel passes 0 here, where MusicPanel passes AuthorRole. ItemEditor reaches this
    // entry through Authors() for its NormaleAuthorGrid and its role refresh.
    m_authors = new AuthorEntry(arc, commands, QStringLiteral("Normale"), QStringLiteral("GLibriAutori"), 0, this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addLayout(g);
    // Stretch 1 gives the author list all spare height and keeps the field grid at its natural
    // size.
    v->addWidget(m_authors, 1);

    // The action is parented to the panel, so it outlives each short-lived popup menu. Its
    // triggered signal is connected by ItemEditor to Suggerisci1Click.
    m_suggest = new QAction(QStringLiteral("Suggerisci"), this);
    m_suggest->setObjectName(QStringLiteral("Suggerisci1"));
    // With CustomContextMenu, a right click emits customContextMenuRequested instead of showing
    // the line edit's standard popup. The lambda below then shows a menu holding only the suggest
    // entry.
    m_codice->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_codice, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(m_suggest);
        // exec blocks until the menu closes. mapToGlobal turns the widget-local click point into
        // screen coordinates for the menu's position.
        menu.exec(m_codice->mapToGlobal(at));
    });
}
