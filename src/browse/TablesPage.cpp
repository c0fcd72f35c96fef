/*
 * Builds the "Tabelle" page from a table of definitions: seven group boxes, each with a DBGrid
 * bound to one of the archive's data sources and its columns. Every group but the keywords gets a
 * print button. Every grid but the author roles gets a navigator and in-memory title sorting,
 * while author roles are read-only with whole-row selection. The keywords navigator puts a newly
 * inserted row straight into edit on its PAROLA cell. Five grids get popup menus whose set and
 * clear filter tags are re-emitted as signals. The groups are placed by hand in tsTabelleResize,
 * on construction and on every resize.
 */
#include "browse/TablesPage.h"

#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/GridHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TablesPage::TablesPage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("tsTabelle"));
    // A read-only ID column of the given width; only categories, languages and keywords use it, so
    // the other tables' ID columns stay editable.
    auto idColumn = [](int width) {
        DBGridColumn c(QStringLiteral("ID"), QStringLiteral("ID"), width);
        c.ReadOnly = true;
        return c;
    };
    // One group's object names, caption, data source and columns, and the member that receives its
    // grid.
    struct Def
    {
        const char *group, *title, *grid;
        DataSource *source;
        std::vector<DBGridColumn> columns;
        DBGrid **target;
    };
    const Def defs[] = {
        {"gbCategorie",
         "Categorie",
         "GCategorie",
         &arc.DSCategorie,
         {idColumn(48), DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 254)},
         &GCategorie},
        {"gbLingue",
         "Lingue",
         "GLingue",
         &arc.DSLingue,
         {idColumn(48), DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 254)},
         &GLingue},
        {"gbTipoAutori",
         "Tipo Autori",
         "gTipoAutori",
         &arc.DSTipoAut,
         {DBGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 64),
          DBGridColumn(QStringLiteral("DESCR"), QStringLiteral("DESCR"), 124),
          DBGridColumn(QStringLiteral("SHORT"), QStringLiteral("SHORT"), 64)},
         &gTipoAutori},
        {"gbSupporti",
         "Supporti",
         "gSupporti",
         &arc.DSSupporti,
         {DBGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 64),
          DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 196)},
         &gSupporti},
        {"gbAudio",
         "Audio",
         "gTipoAudio",
         &arc.DSTipoAudio,
         {DBGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 64),
          DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 124)},
         &gTipoAudio},
        {"gbFormati",
         "Formati",
         "gFormati",
         &arc.DSFormati,
         {DBGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 64),
          DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 196)},
         &gFormati},
        {"gbParole",
         "Parole chiave",
         "GParoleChiave",
         &arc.DSParole,
         {idColumn(48), DBGridColumn(QStringLiteral("PAROLA"), QStringLiteral("PAROLA"), 196)},
         &GParoleChiave},
    };
    for (const Def &d : defs) {
        auto *box = new QGroupBox(QString::fromLatin1(d.title), this);
        box->setObjectName(QString::fromLatin1(d.group));
        auto *grid = new DBGrid(box);
        grid->setObjectName(QString::fromLatin1(d.grid));
        grid->SetDataSource(d.source);
        grid->SetColumns(d.columns);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 4, 4, 4);
        auto *bar = new QHBoxLayout;
        layout->addLayout(bar);
        // The keyword list has no printed list of its own.
        QToolButton *print = nullptr;
        if (d.source != &arc.DSParole) {
            print = new QToolButton(box);
            // The print button is named after the grid minus its first letter, e.g. "GCategorie"
            // gives "sbStampaCategorie" and "gSupporti" gives "sbStampaSupporti".
            print->setObjectName(QStringLiteral("sbStampa") + QString::fromLatin1(d.grid).mid(1));
            print->setText(QStringLiteral("Stampa"));
            print->setToolTip(QStringLiteral("Stampa"));
            m_printButtons << print;
        }
        // Author roles: no navigator and no title sort, only whole-row selection of read-only
        // rows.
        if (d.source == &arc.DSTipoAut) {
            grid->SetReadOnly(true);
            grid->SetRowSelect(true);
        } else {
            grid->SetTitleSort(true);
            grid->SetSortMode(GridSorter::Mode::InMemory);
            auto *nav = new DBNavigator(box);
            nav->setObjectName(QStringLiteral("nav") + QString::fromLatin1(d.grid));
            nav->SetDataSource(d.source);
            // Fixed at its current size so the bar's stretch does not widen it.
            nav->setFixedSize(nav->size());
            bar->addWidget(nav);
            if (d.source == &arc.DSParole) {
                // A new word is typed straight into its cell.
                nav->BeforeAction = [grid](TDBVerticalNavigator &, NavButton b) {
                    // Moving the focus before the insert lets the grid take the editor that
                    // OnClick then opens.
                    if (b == NavButton::Insert)
                        grid->setFocus();
                };
                nav->OnClick = [grid](TDBVerticalNavigator &, NavButton b) {
                    // FindColumn's result is used as a visual position and mapped through the
                    // header to the model column. Nothing happens when there is no current row or
                    // no PAROLA column.
                    const int word = grid->FindColumn(QStringLiteral("PAROLA"));
                    if (b == NavButton::Insert && grid->currentIndex().isValid() && word >= 0)
                        grid->edit(grid->model()->index(grid->currentIndex().row(),
                                                        grid->horizontalHeader()->logicalIndex(word)));
                };
            }
        }
        if (print)
            bar->addWidget(print);
        bar->addStretch(1);
        layout->addWidget(grid, 1);
        *d.target = grid;
        // m_groups follows the order of defs; tsTabelleResize relies on the keywords being
        // seventh.
        m_groups << box;
    }
    // Arguments are the set-filter tag and the clear-filter tag; only categories get a clear item,
    // since 0 adds none.
    addPopup(GCategorie, QStringLiteral("pmCategorie"), 4, 4);
    addPopup(GLingue, QStringLiteral("pmLingue"), 6, 0);
    addPopup(gSupporti, QStringLiteral("pmSupporti"), 9, 0);
    addPopup(gTipoAudio, QStringLiteral("pmAudio"), 10, 0);
    addPopup(gFormati, QStringLiteral("pmFormati"), 8, 0);
    tsTabelleResize();
}

void TablesPage::addPopup(DBGrid *grid, const QString &name, int setTag, int clearTag)
{
    QMenu *menu = GridPopup(grid, this, name);
    AddSetFilterAction(menu, setTag, [this](int tag) { emit setFilterRequested(tag); });
    // A positive clearTag adds "&Togli filtro"; setTag 4 (categories) also adds "&Merge...", which
    // emits mergeRequested(4).
    if (clearTag > 0)
        AddTaggedAction(menu, QStringLiteral("&Togli filtro"), clearTag,
                        [this](int tag) { emit clearFilterRequested(tag); });
    if (setTag == 4) {
        QAction *merge = menu->addAction(QStringLiteral("&Merge..."));
        merge->setObjectName(QStringLiteral("Merge2"));
        connect(merge, &QAction::triggered, this, [this] { emit mergeRequested(4); });
    }
}

void TablesPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    tsTabelleResize();
}

// The client area is cut into quarter widths and half heights. Groups 0–5 go to column i%3 and row
// i/3, and group 6 takes the fourth column at full height. E.g. 800×600 gives w=200 and h=300, so
// Audio (i=4) lands at (200,300) and the keywords at (600,0) with size 200×600. Remainder pixels
// from the integer division stay empty on the right and bottom.
void TablesPage::tsTabelleResize()
{
    const QRect r = contentsRect();
    const int w = r.width() / 4;
    const int h = r.height() / 2;
    // Both bounds keep the loop within the groups that exist.
    for (int i = 0; i < 6 && i < m_groups.size(); ++i)
        m_groups[i]->setGeometry(r.left() + (i % 3) * w, r.top() + (i / 3) * h, w, h);
    if (m_groups.size() > 6)
        m_groups[6]->setGeometry(r.left() + 3 * w, r.top(), w, 2 * h);
}
