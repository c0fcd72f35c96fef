#include "browse/TablesPage.h"

#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"

#include <QGroupBox>
#include <QMenu>
#include <QVBoxLayout>

TablesPage::TablesPage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("tsTabelle"));
    auto idColumn = [](int width) {
        DBGridColumn c(QStringLiteral("ID"), QStringLiteral("ID"), width);
        c.ReadOnly = true;
        return c;
    };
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
        if (d.source == &arc.DSTipoAut) {
            grid->SetReadOnly(true);
            grid->SetRowSelect(true);
        } else {
            grid->SetTitleSort(true);
            grid->SetSortMode(GridSorter::Mode::InMemory);
            auto *nav = new DBNavigator(box);
            nav->setObjectName(QStringLiteral("nav") + QString::fromLatin1(d.grid));
            nav->SetDataSource(d.source);
            nav->setFixedSize(nav->size());
            layout->addWidget(nav);
        }
        layout->addWidget(grid, 1);
        *d.target = grid;
        m_groups << box;
    }
    addPopup(GCategorie, QStringLiteral("pmCategorie"), 4, 4);
    addPopup(GLingue, QStringLiteral("pmLingue"), 6, 0);
    addPopup(gSupporti, QStringLiteral("pmSupporti"), 9, 0);
    addPopup(gTipoAudio, QStringLiteral("pmAudio"), 10, 0);
    addPopup(gFormati, QStringLiteral("pmFormati"), 8, 0);
    tsTabelleResize();
}

void TablesPage::addPopup(DBGrid *grid, const QString &name, int setTag, int clearTag)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    QAction *set = menu->addAction(QStringLiteral("&Imposta filtro"));
    set->setData(setTag);
    connect(set, &QAction::triggered, this, [this, setTag] { emit setFilterRequested(setTag); });
    if (clearTag > 0) {
        QAction *clear = menu->addAction(QStringLiteral("&Togli filtro"));
        clear->setData(clearTag);
        connect(clear, &QAction::triggered, this, [this, clearTag] { emit clearFilterRequested(clearTag); });
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint &p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
}

void TablesPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    tsTabelleResize();
}

void TablesPage::tsTabelleResize()
{
    const QRect r = contentsRect();
    const int w = r.width() / 3;
    const int h = r.height() / 2;
    for (int i = 0; i < m_groups.size(); ++i)
        m_groups[i]->setGeometry(r.left() + (i % 3) * w, r.top() + (i / 3) * h, w, h);
}
