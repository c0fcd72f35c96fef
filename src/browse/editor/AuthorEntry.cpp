/*
 * One author-entry box of the item editor. It has a search field with "Seleziona" and "Inserisci
 * nuovo" above a grid of DSAutoriLibri rows (name, role) with a vertical navigator limited to
 * insert and delete. An AuthorSearch created with the role and a timer name drives the search: it
 * reads the field through SearchText, asks about the list through ListShown, and its searchEnded
 * signal hides the match list. The match list (DSAutoriAux, key ID, showing NOME) is laid over the
 * grid while it is visible. An event filter turns focus changes on the field and list into
 * AuthorSearch calls, and ASCII letters or digits typed on the grid into opening the cell's editor
 * or drop-down.
 */
#include "browse/editor/AuthorEntry.h"

#include "browse/editor/AuthorSearch.h"
#include "catalogue/DataModule.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupListBox.h"
#include "widgets/GridHelpers.h"
#include "widgets/VerticalNavigator.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AuthorEntry::AuthorEntry(TArc &arc, ItemCommands &commands, const QString &prefix, const QString &gridName, int role,
                           QWidget *parent)
    : QWidget(parent), m_arc(arc)
{
    // The timer's name is "Timer" followed by the prefix.
    m_search = new AuthorSearch(arc, commands, role, QStringLiteral("Timer") + prefix, this);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("e%1Autori").arg(prefix));
    m_select = new QToolButton(this);
    m_select->setObjectName(QStringLiteral("sb%1Select").arg(prefix));
    m_select->setText(QStringLiteral("Seleziona"));
    m_new = new QToolButton(this);
    m_new->setObjectName(QStringLiteral("sb%1NewAutore").arg(prefix));
    m_new->setText(QStringLiteral("Inserisci nuovo"));

    m_gridArea = new QWidget(this);
    m_grid = new DBGrid(m_gridArea);
    m_grid->setObjectName(gridName);
    m_grid->SetDataSource(&arc.DSAutoriLibri);
    m_grid->SetColumns(
        {DBGridColumn(QStringLiteral("cAutore"), QStringLiteral("Autore/Traduttore/Illustratore/etc"), 220),
         DBGridColumn(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 90)});
    m_nav = new TDBVerticalNavigator(m_gridArea);
    m_nav->setObjectName(QStringLiteral("vn%1Autori").arg(prefix));
    m_nav->SetDataSource(&arc.DSAutoriLibri);
    m_nav->SetVisibleButtons(navBit(NavButton::Insert) | navBit(NavButton::Delete));
    m_nav->SetOrientation(vnVert);
    m_nav->SetHints(NavigatorHints());
    m_nav->SetShowHint(true);

    // The match list lies over the grid while a search runs.
    m_list = new DBLookupListBox(m_gridArea);
    m_list->setObjectName(QStringLiteral("lb%1Autori").arg(prefix));
    m_list->SetListSource(&arc.DSAutoriAux);
    m_list->SetKeyField(QStringLiteral("ID"));
    m_list->SetListField(QStringLiteral("NOME"));
    m_list->hide();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_edit, 1);
    top->addWidget(m_select);
    top->addWidget(m_new);
    auto *gridRow = new QHBoxLayout(m_gridArea);
    gridRow->setContentsMargins(0, 0, 0, 0);
    gridRow->addWidget(m_grid, 1);
    gridRow->addWidget(m_nav);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(top);
    v->addWidget(m_gridArea, 1);

    // AuthorSearch reaches the widgets only through these two callbacks.
    m_search->SearchText = [this] { return m_edit->text(); };
    m_search->ListShown = [this] { return !m_list->isHidden(); };
    connect(m_search, &AuthorSearch::searchEnded, m_list, &QWidget::hide);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An emptied box (after "Seleziona") has nothing to match: the list goes.
        if (text.isEmpty() && !m_list->isHidden()) {
            // Emptying the box while the list is shown ends the search at once via FocusLeft and
            // Fire; searchEnded then hides the list. Any other change goes through TextChanged.
            m_search->FocusLeft();
            m_search->Fire();
        } else {
            m_search->TextChanged();
        }
    });
    connect(m_select, &QToolButton::clicked, this, &AuthorEntry::SelectClick);
    connect(m_new, &QToolButton::clicked, this, &AuthorEntry::NewAutoreClick);
    // A double click on a match works like "Seleziona".
    connect(m_list, &QListWidget::itemDoubleClicked, this, &AuthorEntry::SelectClick);
    m_edit->installEventFilter(this);
    m_list->installEventFilter(this);
    m_grid->installEventFilter(this);
    // Filled once here; it is public so callers can refill the role choices after AuthorRoleNames
    // changes.
    RefreshRoles();
}

void AuthorEntry::RefreshRoles()
{
    QStringList roles;
    // Empty role names are skipped; the list goes to column 1, the "Tipo" column.
    for (const QString &r : m_arc.AuthorRoleNames)
        if (!r.isEmpty())
            roles << r;
    m_grid->SetColumnPickList(1, roles);
}

void AuthorEntry::fillNamePickList()
{
    // The names drop down from the search table; rebuilt only when its rows changed.
    DataSet &names = m_arc.TAutoriAux;
    // A closed table, or an unchanged Generation (e.g. still 3 when 3 was loaded), leaves the name
    // list as it is.
    if (!names.Active() || names.Generation() == m_namesGeneration)
        return;
    // FetchAll first, so FetchedCount covers every row; records are numbered from 1 and each is
    // read through WithRecord.
    names.FetchAll();
    QStringList list;
    for (int r = 1; r <= names.FetchedCount(); ++r)
        names.WithRecord(r, [&] { list << names.FieldByName(QStringLiteral("NOME")).AsString(); });
    m_grid->SetColumnPickList(0, list);
    m_namesGeneration = names.Generation();
}

void AuthorEntry::showList()
{
    placeList();
    m_list->show();
    // Raised so that it covers the grid it shares m_gridArea with.
    m_list->raise();
}

void AuthorEntry::placeList()
{
    // Both widgets are children of m_gridArea, so the grid's geometry places the list exactly over
    // it.
    m_list->setGeometry(m_grid->geometry());
}

void AuthorEntry::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeList();
}

void AuthorEntry::SelectClick()
{
    const QListWidgetItem *item = m_list->currentItem();
    // Only a current item that is also selected counts; otherwise null goes to Select, which
    // reports through CHOSEN whether anything was taken.
    const QVariant selected = item && item->isSelected() ? m_list->KeyValue() : QVariant();
    bool chosen = false;
    m_search->Select(selected, &chosen);
    if (!chosen)
        return;
    // Also when the row could not be added (read-only outside editing).
    // Focus first: entering the box shows the list, emptying it then hides it.
    m_edit->setFocus();
    m_edit->clear();
}

void AuthorEntry::NewAutoreClick()
{
    const QString name = m_edit->text().trimmed();
    // A new name is offered only while the match list is shown and the trimmed text is not empty;
    // that same trimmed text is inserted after the confirmation.
    if (m_list->isHidden() || name.isEmpty())
        return;
    if (userDialogs().message(QStringLiteral("Attenzione: "),
                              QStringLiteral("Vuoi aggiungere all'archivio \"") + name + QStringLiteral("\"?"),
                              UserDialogs::Icon::Question, UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
        return;
    m_search->InsertNew(name);
}

void AuthorEntry::openNameDropDown(QKeyEvent *key)
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // For the name column the pick list is brought up to date first, so the drop-down offers the
    // current names.
    if (current.column() == 0)
        fillNamePickList();
    // After edit() the editor is looked for as the focused widget inside the grid, else as a
    // visible combo box in the viewport; when several are found, the last one is used.
    m_grid->edit(current);
    // The cell's editor: the focused child of the grid, else the open drop-down.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !m_grid->isAncestorOf(editor)) {
        editor = nullptr;
        for (QComboBox *box : m_grid->viewport()->findChildren<QComboBox *>())
            if (!box->isHidden())
                editor = box;
    }
    if (!editor)
        return;
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // The list jumps to the first name starting with the typed character.
        const int at = box->findText(key->text(), Qt::MatchStartsWith);
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (box->isEditable())
            box->setEditText(key->text());
        box->showPopup();
        return;
    }
    // Any other editor gets a copy of the key press, so the character is typed into it.
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QApplication::sendEvent(editor, &copy);
}

bool AuthorEntry::eventFilter(QObject *watched, QEvent *event)
{
    // A question box or another application taking the focus is not the user
    // leaving the search; coming back from it is not entering it again.
    const bool windowSwitch = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                              (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason ||
                               static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason);
    if (windowSwitch && (watched == m_edit || watched == m_list))
        return QWidget::eventFilter(watched, event);
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            // When BoxEntered says so, the box is emptied with signals blocked, so textChanged
            // does not reach the search; the list is shown on every focus-in.
            if (m_search->BoxEntered()) {
                const QSignalBlocker quiet(m_edit);
                m_edit->clear();
            }
            showList();
        } else if (event->type() == QEvent::FocusOut) {
            m_search->FocusLeft();
        }
    } else if (watched == m_list) {
        // Leaving the field for the list gives FocusLeft for the field and then ListEntered for
        // the list.
        if (event->type() == QEvent::FocusIn)
            m_search->ListEntered();
        else if (event->type() == QEvent::FocusOut)
            m_search->FocusLeft();
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys reach the grid itself only while no cell editor is open.
        if (text.size() == 1 && text[0].unicode() < 128 && text[0].isLetterOrNumber()) {
            // The character goes to the opened drop-down only, not typed twice.
            openNameDropDown(key);
            // Consumed so the grid does not handle the same key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
