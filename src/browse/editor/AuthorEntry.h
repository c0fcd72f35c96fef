#pragma once
// The author list of one editor tab: the item's author rows in a grid with
// a vertical navigator, the search box with its match list, "Seleziona" and
// "Inserisci nuovo". PREFIX names the controls ("Normale", "Musica").
#include <QWidget>

class DBGrid;
class DBLookupListBox;
class QLineEdit;
class QToolButton;
class TArc;
class AuthorSearch;
class TDBVerticalNavigator;
class ItemCommands;

class AuthorEntry : public QWidget
{
    Q_OBJECT
public:
    AuthorEntry(TArc &arc, ItemCommands &commands, const QString &prefix, const QString &gridName, int role,
                 QWidget *parent = nullptr);

    AuthorSearch &Search() const { return *m_search; }
    QLineEdit *SearchBox() const { return m_edit; }
    DBLookupListBox *MatchList() const { return m_list; }
    DBGrid *Grid() const { return m_grid; }
    TDBVerticalNavigator *Navigator() const { return m_nav; }
    QToolButton *SelectButton() const { return m_select; }
    QToolButton *NewButton() const { return m_new; }

    // "Seleziona", also the match list's double-click.
    void SelectClick();
    // "Inserisci nuovo".
    void NewAutoreClick();
    // The role names of the "Tipo" column, after the roles were read.
    void RefreshRoles();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void showList();
    void placeList();
    void openNameDropDown(QKeyEvent *key);
    void fillNamePickList();

    TArc &m_arc;
    AuthorSearch *m_search;
    QLineEdit *m_edit;
    DBLookupListBox *m_list;
    DBGrid *m_grid;
    TDBVerticalNavigator *m_nav;
    QToolButton *m_select;
    QToolButton *m_new;
    QWidget *m_gridArea;
    unsigned m_namesGeneration = 0;
};
