/*
 * Gathers grid helpers for windows: wheel browsing, copying a grid as text, saving and restoring
 * column widths, clearing and date text for bound fields, context menus and navigator hints. Wheel
 * browsing is one program-wide TWheelGrid event filter shared by registered grids and lookup
 * lists. It turns wheel steps over the focused control into cursor moves on that control's data
 * set. Width persistence stores each grid under a section built from its nearest named parent and
 * its own name, and it swallows settings errors.
 */
#include "widgets/GridHelpers.h"

#include "catalogue/data/DataSource.h"
#include "catalogue/data/DateEntry.h"
#include "catalogue/data/FormatSettings.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBLookupListBox.h"
#include "widgets/VerticalNavigator.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QWheelEvent>

// ---------------------------------------------------------------- wheel

TWheelGrid &TWheelGrid::instance()
{
    // A function-local static: one registry for the whole program, created on first use.
    static TWheelGrid registry;
    return registry;
}

void TWheelGrid::Register(DBGrid *grid)
{
    if (!grid || IsRegistered(grid))
        return;
    m_controls.emplace_back(grid);
    // The filter watches both the control and its viewport, so wheel events are seen whichever of
    // them receives them.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
}

void TWheelGrid::Register(DBLookupListBox *list)
{
    if (!list || IsRegistered(list))
        return;
    m_controls.emplace_back(list);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool TWheelGrid::IsRegistered(const QWidget *control) const
{
    for (const auto &c : m_controls)
        if (c == control)
            return true;
    return false;
}

QWidget *TWheelGrid::controlOf(QObject *watched) const
{
    for (const auto &c : m_controls)
        if (c && (c == watched || (watched && watched->parent() == c)))
            return c;
    return nullptr;
}

bool TWheelGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *control = controlOf(watched);
    // Only the window's active control browses; others scroll as usual.
    if (!control || control->window()->focusWidget() != control)
        return false;
    const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
    if (delta == 0)
        return false;
    DataSet *ds = nullptr;
    auto *list = qobject_cast<DBLookupListBox *>(control);
    if (auto *grid = qobject_cast<DBGrid *>(control))
        ds = grid->GetDataSet();
    else if (list)
        ds = list->ListDataSet();
    // A wheel over the focused control with no open data set is still consumed, so it neither
    // browses nor scrolls.
    if (!ds || !ds->Active())
        return true;
    // Wheel down (negative delta) moves to the next record and wheel up to the previous one, one
    // record per event whatever the delta's size.
    if (delta < 0)
        ds->Next();
    else
        ds->Prior();
    if (list) {
        // For a lookup list, the key of the new current record becomes the list's value, so the
        // selection follows the cursor.
        if (Field *key = ds->FindField(list->KeyField()))
            list->SetKeyValue(key->AsVariant());
    }
    return true;
}

void WheelGrid(DBGrid *grid)
{
    TWheelGrid::instance().Register(grid);
}

void WheelLookupList(DBLookupListBox *list)
{
    TWheelGrid::instance().Register(list);
}

// ---------------------------------------------------------------- copy

QString GridText(DBGrid *grid, bool withTitles)
{
    DataSet *ds = grid->GetDataSet();
    if (!ds || !ds->Active())
        return {};
    // The first n columns, n being the fields the grid shows.
    std::vector<int> positions;
    int fields = 0;
    // Counts the visible columns bound to a field, then takes that many visible columns from the
    // left. E.g. visible A (bound), B (unbound), C (bound) give a count of 2 and positions A and
    // B.
    for (int p = 0; p < grid->ColumnCount(); ++p)
        if (grid->Column(p).Visible && grid->ColumnField(p))
            ++fields;
    for (int p = 0; p < grid->ColumnCount() && int(positions.size()) < fields; ++p)
        if (grid->Column(p).Visible)
            positions.push_back(p);

    // Cells are tab-separated and lines end with CRLF.
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    if (withTitles) {
        QStringList titles;
        for (int p : positions)
            titles << grid->Column(p).Title;
        out += titles.join(QLatin1Char('\t')) + crlf;
    }
    // Controls are detached while the cursor walks every record and are re-attached on the
    // exception path before the rethrow. The walk leaves the cursor at the end of the data set.
    ds->DisableControls();
    try {
        ds->First();
        while (!ds->Eof()) {
            QStringList cells;
            for (int p : positions) {
                const Field *f = grid->ColumnField(p);
                cells << (f ? f->DisplayText() : QString());
            }
            out += cells.join(QLatin1Char('\t')) + crlf;
            ds->Next();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    return out;
}

void CopyGridToClipboard(DBGrid *grid, bool withTitles)
{
    QApplication::clipboard()->setText(GridText(grid, withTitles));
}

// ---------------------------------------------------------------- widths

QString GridWidthSection(const DBGrid *grid, int statementId)
{
    // The nearest named parent: layouts put unnamed containers in between.
    QString parentName;
    // Stops at the first ancestor with a non-empty object name; with none, the section is just the
    // grid's name.
    for (const QWidget *p = grid->parentWidget(); p && parentName.isEmpty(); p = p->parentWidget())
        parentName = p->objectName();
    QString section = parentName + grid->objectName();
    // A non-negative statement id gives each statement its own section.
    if (statementId >= 0)
        section += QLatin1Char('_') + QString::number(statementId);
    return section;
}

void SaveGridWidths(DBGrid *grid, const QString &section)
{
    try {
        const QString s = section.isEmpty() ? GridWidthSection(grid) : section;
        IniFile &ini = settingsFile();
        // All writes go into one batch, committed after every column is written.
        IniFile::Batch batch(ini);
        for (int p = 0; p < grid->ColumnCount(); ++p) {
            const DBGridColumn c = grid->Column(p);
            // Only columns with a field are saved, keyed by field name, so a moved column keeps
            // its width.
            if (grid->ColumnField(p))
                ini.writeInt(s, c.FieldName, grid->ColumnWidth(p));
        }
        batch.commit();
    } catch (...) {
        // Column widths are a convenience: a settings file that cannot be written keeps the old ones.
    }
}

void LoadGridWidths(DBGrid *grid, const QString &section)
{
    try {
        const QString s = section.isEmpty() ? GridWidthSection(grid) : section;
        const IniFile &ini = settingsFile();
        for (int p = 0; p < grid->ColumnCount(); ++p) {
            if (!grid->ColumnField(p))
                continue;
            const int w = ini.readInt(s, grid->Column(p).FieldName, -1);
            // The -1 default, or any stored width that is not positive, leaves the design width.
            if (w > 0)
                grid->SetColumnWidth(p, w);
        }
    } catch (...) {
        // Column widths are a convenience: the design widths stay.
    }
}

// ---------------------------------------------------------------- fields

void ClearBoundField(QWidget *control)
{
    try {
        Field *f = nullptr;
        auto *box = qobject_cast<DBLookupComboBox *>(control);
        if (auto *edit = qobject_cast<DBEdit *>(control))
            f = edit->GetField();
        else if (box)
            f = box->KeyTargetField();
        else
            return;
        // The lookup combo's shown key is cleared even when its field cannot be written.
        if (box)
            box->SetKeyValue(QVariant());
        if (!f || !f->Owner())
            return;
        const DataSetState s = f->Owner()->State();
        // The field is cleared only while its data set is editing or inserting; in browse state
        // only the control's display changes.
        if (s == DataSetState::Edit || s == DataSetState::Insert)
            f->Clear();
    } catch (...) {
        // Clearing is a convenience of the control; a refused clear leaves the value.
    }
}

QString DateDisplayText(const Field &field)
{
    if (field.IsNull())
        return {};
    const FormatSettings &fs = FormatSettings::global();
    QString format = field.DisplayFormat();
    if (format.isEmpty())
        format = field.DataType() == FieldType::Time ? fs.LongTimeFormat : fs.ShortDateFormat;
    return FormatDateTime(format, field.AsDateTime());
}

// Has the form of a field get-text handler; the third argument is ignored.
void DateGetText(Field &field, QString &text, bool)
{
    text = DateDisplayText(field);
}

void DateSetText(Field &field, const QString &text)
{
    // Parses relative to the app clock's today: Clear makes the field null, Set stores the date
    // and Invalid leaves the field untouched.
    const DateEntry::Result r = DateEntry::parse(text, appClock().today());
    switch (r.outcome) {
    case DateEntry::Outcome::Clear:
        field.Clear();
        break;
    case DateEntry::Outcome::Set:
        field.SetAsDate(r.date);
        break;
    case DateEntry::Outcome::Invalid:
        break;
    }
}

// ---------------------------------------------------------------- popups

QMenu *GridPopup(DBGrid *grid, QWidget *owner, const QString &name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(name);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // OWNER owns the menu; it pops up at the click point, mapped to global coordinates through the
    // grid's viewport.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

QAction *AddTaggedAction(QMenu *menu, const QString &text, int tag, std::function<void(int)> onClick)
{
    QAction *action = menu->addAction(text);
    action->setData(tag);
    // The tag is captured by value and also stored as the action's data, so a handler can read it
    // either way.
    QObject::connect(action, &QAction::triggered, menu, [tag, onClick = std::move(onClick)] { onClick(tag); });
    return action;
}

QAction *AddSetFilterAction(QMenu *menu, int tag, std::function<void(int)> onSet)
{
    return AddTaggedAction(menu, QStringLiteral("&Imposta filtro"), tag, std::move(onSet));
}

// ---------------------------------------------------------------- hints

QStringList NavigatorHints()
{
    // Each entry is a short text and a longer hint separated by '|'.
    return {
        QStringLiteral("Primo|Si posiziona sul primo record dell'archivio"),
        QStringLiteral("Precedente|Si posiziona sul record precedente"),
        QStringLiteral("Seguente|Si posiziona sul record seguente"),
        QStringLiteral("Ultimo|Si posiziona sull'ultimo record dell'archivio"),
        QStringLiteral("Nuovo|Inserisce un nuovo record"),
        QStringLiteral("Cancella|Cancella il record attuale"),
        QStringLiteral("Modifica|Modifica il record attuale"),
        QStringLiteral("Conferma|Registra le modifiche al record attuale"),
        QStringLiteral("Annulla|Annulla le modifiche al record attuale"),
        QStringLiteral("Rileggi|Rilegge il record dall'archivio"),
    };
}

void SetNavigatorHints(QWidget *window)
{
    if (!window)
        return;
    const QStringList hints = NavigatorHints();
    // Applies to every navigator among the window's descendants, not only its direct children.
    for (TDBVerticalNavigator *nav : window->findChildren<TDBVerticalNavigator *>()) {
        nav->SetHints(hints);
        nav->SetShowHint(true);
    }
}
