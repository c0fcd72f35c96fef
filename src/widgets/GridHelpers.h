#pragma once
// Helpers shared by the windows' grids and edit controls: wheel browsing,
// copying a grid as text, remembering column widths, clearing the field
// behind a control, the date texts of the purchase and sale dates, and the
// Italian navigator hints, and the grids' popup menus.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DBGrid;
class DBLookupListBox;
class Field;
class QAction;
class QMenu;
class QWidget;

// Turns wheel events of registered grids and lookup lists into moves of
// their data sets, while the control is its window's active control.
class TWheelGrid : public QObject
{
    Q_OBJECT
public:
    static TWheelGrid &instance();

    void Register(DBGrid *grid);
    void Register(DBLookupListBox *list);
    bool IsRegistered(const QWidget *control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TWheelGrid() = default;
    QWidget *controlOf(QObject *watched) const;

    std::vector<QPointer<QWidget>> m_controls;
};

// Registers a grid or a lookup list for wheel browsing.
void WheelGrid(DBGrid *grid);
void WheelLookupList(DBLookupListBox *list);

// The grid's records as text: optional titles line, one line per record,
// fields separated by tabs, lines ending with CR LF. The cursor is left on
// the last record.
QString GridText(DBGrid *grid, bool withTitles);
// GridText on the clipboard.
void CopyGridToClipboard(DBGrid *grid, bool withTitles);

// The settings section of a grid's widths: its parent's name and its own
// name, and "_" and STATEMENTID when one is given (>= 0).
QString GridWidthSection(const DBGrid *grid, int statementId = -1);
// Widths of the field columns, one key per field, in the settings file.
// Errors are swallowed; a missing, zero or negative width leaves the column.
void SaveGridWidths(DBGrid *grid, const QString &section = {});
void LoadGridWidths(DBGrid *grid, const QString &section = {});

// Clears the field behind a DBEdit or DBLookupComboBox (the box's key too)
// when its data set is being edited; anything else, and any error, is ignored.
void ClearBoundField(QWidget *control);

// Text handlers for date fields typed through the mask "99/99/9999;1; ":
// field.OnGetText = DateGetText; field.OnSetText = DateSetText.
QString DateDisplayText(const Field &field);
void DateGetText(Field &field, QString &text, bool displayText);
// Completes blank month and year from today (appClock()); the blank mask
// clears the date; an impossible date leaves the field as it was.
void DateSetText(Field &field, const QString &text);

// The ten Italian hints, "short|long", in button order.
QStringList NavigatorHints();
// Gives every navigator of WINDOW the Italian hints and turns its hints on.
void SetNavigatorHints(QWidget *window);

// The popup menu NAME of GRID, owned by OWNER, opened by a right click on the grid.
QMenu *GridPopup(DBGrid *grid, QWidget *owner, const QString &name);
// An entry of MENU that carries TAG (its data) and calls ON_CLICK with it:
// handlers shared by several grids tell the table by the tag.
QAction *AddTaggedAction(QMenu *menu, const QString &text, int tag, std::function<void(int)> onClick);
// The entry "&Imposta filtro": the browse list filtered by the grid's current
// row, the tag telling which table it comes from.
QAction *AddSetFilterAction(QMenu *menu, int tag, std::function<void(int)> onSet);
