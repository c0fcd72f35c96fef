#pragma once
// One of the pages "Autori", "Editori", "Collane": the table's grid with its
// filter row, a navigator, and the popup menu that opens the entry's page and
// sets or clears the browse filter.
#include <QWidget>

class DataSet;
class DataSource;
class DBGrid;
class DBNavigator;
class QMenu;
class QToolButton;
class TArc;
enum class NavButton;

class LookupPage : public QWidget
{
    Q_OBJECT
public:
    // The tag of the popup menu's commands: 1 authors, 2 publishers, 3 series.
    enum Kind { Authors = 1, Publishers = 2, Series = 3 };

    LookupPage(TArc &arc, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    DataSet &table() const;

    // "&Apri pagina...": the current entry's link in the browser.
    void Apripagina1Click();
    // The authors page's Wikipedia search.
    void sbWikipediaClick();
    // Before the navigator inserts, the focus goes to the grid.
    void NavigatorBeforeAction(NavButton button);

    DBGrid *grid = nullptr;
    DBNavigator *navigator = nullptr;
    QMenu *popup = nullptr;
    QToolButton *sbWikipedia = nullptr; // authors only

signals:
    void setFilterRequested(int tag);
    void clearFilterRequested(int tag);

private:
    TArc &m_arc;
    Kind m_kind;
};
