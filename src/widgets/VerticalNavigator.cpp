/*
 * Builds a navigator of ten tool buttons that drive a DataSet through a DataSource.
 * NavigatorLayout::compute splits the widget's length among the visible buttons, and relayout
 * applies that geometry after every resize or property change. updateButtons enables each button
 * from the data set's Bof, Eof, CanModify and State whenever the source signals a change or the
 * widget's enabled state flips. A click reaches BtnClick, which runs the data set action between
 * the BeforeAction and OnClick callbacks and then emits buttonClicked. The widget itself takes
 * keyboard focus while its buttons never do; m_focused names the button that carries the drawn
 * focus mark, moved by the arrow keys and pressed with Space.
 */
#include "widgets/VerticalNavigator.h"

#include "catalogue/data/DataSource.h"
#include "core/Seams.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

// Registers the widgets resource bundle so glyph() can find its ":/dbv_*.svg" files; the
// constructor calls it before it sets any icon.
static void initWidgetResources()
{
    Q_INIT_RESOURCE(widgets);
}

namespace {

// Smallest size of one button; compute and minimumSizeHint multiply the long side by the visible
// count, so ten buttons in a column need at least 20 by 180.
constexpr int MinButtonWidth = 20;
constexpr int MinButtonHeight = 18;
// A button's usual size, as in a new navigator: a column 25 wide of ten
// buttons in 250, a row of ten in 240 by 25.
constexpr int RowButtonWidth = 24;
constexpr int ColumnButtonHeight = 25;
constexpr int NavigatorThickness = 25;

// Indexed by NavButton, so the order must match the enum; the names become object names and,
// lowered, icon paths such as "DELETE" to ":/dbv_delete.svg".
const char *const ButtonNames[NavButtonCount] = {"FIRST",  "PRIOR", "NEXT", "LAST",   "INSERT",
                                                 "DELETE", "EDIT",  "POST", "CANCEL", "REFRESH"};
// Same order as ButtonNames; applyHints falls back to these for any missing or empty entry of
// m_hints.
const char *const StandardHints[NavButtonCount] = {"First record",  "Prior record",  "Next record", "Last record",
                                                   "Insert record", "Delete record", "Edit record", "Post edit",
                                                   "Cancel edit",   "Refresh data"};

// Counts only the low NavButtonCount bits, so stray higher bits in VISIBLE do not change any size.
int countVisible(NavButtons visible)
{
    int n = 0;
    for (int i = 0; i < NavButtonCount; ++i)
        if (visible & (1u << i))
            ++n;
    return n;
}

// A button that shows the navigator's focus mark when it is the focused one.
class NavigatorButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // Set only by setFocusedButton: true on the m_focused button while the navigator has focus,
    // false on every other.
    bool focusMark = false;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QToolButton::paintEvent(e);
        if (!focusMark)
            return;
        QStylePainter p(this);
        QStyleOptionFocusRect o;
        o.initFrom(this);
        // The mark is drawn 2 pixels inside each edge, over the normal button painting.
        o.rect = rect().adjusted(2, 2, -2, -2);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, o);
    }
};

QIcon glyph(NavButton b)
{
    const QString name = QStringLiteral(":/dbv_%1.svg").arg(QString::fromLatin1(ButtonNames[int(b)]).toLower());
    QIcon icon(name);
    return icon;
}

} // namespace

NavigatorLayout NavigatorLayout::compute(QSize size, TvnOrientation orientation, NavButtons visible, bool aligned)
{
    NavigatorLayout out;
    // At least 1, so the division below never divides by zero; with no button visible every button
    // gets the off-widget rectangle.
    const int n = std::max(1, countVisible(visible));
    const bool row = orientation == vnOriz;
    // The size is raised to the minimum for the visible count, so the computed size can be larger
    // than SIZE.
    int w = std::max(size.width(), row ? n * MinButtonWidth : MinButtonWidth);
    int h = std::max(size.height(), row ? MinButtonHeight : n * MinButtonHeight);

    const int length = row ? w : h;
    const int buttonLength = length / n;
    int remainder = length - n * buttonLength;
    // Unaligned, the long side is trimmed to a whole multiple of the button length, e.g. 253
    // becomes 250 for ten buttons, and no pixels are left to spread.
    if (!aligned) {
        (row ? w : h) = n * buttonLength;
        remainder = 0;
    }
    out.size = QSize(w, h);

    // Starting at half the count spreads the leftover pixels over the row instead of giving them
    // to the first buttons. For ten visible buttons in a column 253 high: length 25, remainder 3;
    // counter goes 5, 2, -1 (+10 = 9, 26 high), 6, 3, 0, -3 (7, 26), 4, 1, -2 (8, 26), 5, so
    // buttons 1, 5 and 8 get the extra pixel and the positions end at 253.
    int counter = n / 2;
    int pos = 0;
    for (int i = 0; i < NavButtonCount; ++i) {
        if (!(visible & (1u << i))) {
            // Hidden buttons sit at x = w + 1, just past the right edge, so they never overlap a
            // visible one.
            out.buttons[size_t(i)] = row ? QRect(w + 1, 0, buttonLength, h) : QRect(w + 1, 0, w, buttonLength);
            continue;
        }
        int len = buttonLength;
        counter -= remainder;
        if (counter < 0) {
            counter += n;
            ++len;
        }
        out.buttons[size_t(i)] = row ? QRect(pos, 0, len, h) : QRect(0, pos, w, len);
        pos += len;
    }
    return out;
}

// The buttons are built with NoFocus so keyboard focus stays on the navigator; a press moves the
// focus mark, a click runs BtnClick. Each lambda captures its own index or NavButton by value. The
// default size is a column of ten 25-pixel buttons, and updateButtons then disables every button
// because no source is set yet.
TDBVerticalNavigator::TDBVerticalNavigator(QWidget *parent) : QWidget(parent)
{
    initWidgetResources();
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < NavButtonCount; ++i) {
        const auto b = NavButton(i);
        auto *btn = new NavigatorButton(this);
        btn->setObjectName(QString::fromLatin1(ButtonNames[i]));
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setIcon(glyph(b));
        // m_flat still holds its default here; SetFlat updates the buttons later.
        btn->setAutoRaise(m_flat);
        connect(btn, &QToolButton::pressed, this, [this, i] {
            setFocusedButton(i);
            // Only a policy that includes tab focus, such as the StrongFocus set above, takes
            // focus on a press; otherwise the mark moves but focus stays where it was.
            if (focusPolicy() & Qt::TabFocus)
                setFocus(Qt::MouseFocusReason);
        });
        connect(btn, &QToolButton::clicked, this, [this, b] { BtnClick(b); });
        m_buttons[size_t(i)] = btn;
    }
    resize(25, 250);
    applyHints();
    updateButtons();
}

TDBVerticalNavigator::~TDBVerticalNavigator() = default;

QString TDBVerticalNavigator::buttonName(NavButton b)
{
    return QString::fromLatin1(ButtonNames[int(b)]);
}

QString TDBVerticalNavigator::standardHint(NavButton b)
{
    return QString::fromLatin1(StandardHints[int(b)]);
}

// A column of ten gives 25 by 250 and a row of ten 240 by 25; hidden buttons take no room.
QSize TDBVerticalNavigator::sizeHint() const
{
    const int n = std::max(1, countVisible(m_visible));
    return m_orientation == vnOriz ? QSize(n * RowButtonWidth, NavigatorThickness)
                                   : QSize(NavigatorThickness, n * ColumnButtonHeight);
}

QSize TDBVerticalNavigator::minimumSizeHint() const
{
    const int n = std::max(1, countVisible(m_visible));
    return m_orientation == vnOriz ? QSize(n * MinButtonWidth, MinButtonHeight)
                                   : QSize(MinButtonWidth, n * MinButtonHeight);
}

// Old connections go first, so a previous source no longer drives the buttons. A null SOURCE
// leaves every button disabled.
void TDBVerticalNavigator::SetDataSource(DataSource *source)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::stateChanged, this, &TDBVerticalNavigator::updateButtons);
        // Only a change with a null field refreshes the buttons; a change to a single field leaves
        // them as they are.
        m_connections << connect(source, &DataSource::dataChanged, this, [this](Field *f) {
            if (!f)
                updateButtons();
        });
        // When the source is deleted, the buttons fall back to disabled at once instead of waiting
        // for another signal.
        m_connections << connect(source, &QObject::destroyed, this, [this] {
            m_source = nullptr;
            updateButtons();
        });
    }
    updateButtons();
}

void TDBVerticalNavigator::SetVisibleButtons(NavButtons buttons)
{
    // Bits above the ten buttons are dropped, so VisibleButtons() may differ from what was passed.
    m_visible = buttons & AllNavButtons;
    for (int i = 0; i < NavButtonCount; ++i)
        m_buttons[size_t(i)]->setVisible(m_visible & (1u << i));
    // If the focused button was just hidden, moveFocus finds the next visible one, wrapping past
    // the end if needed.
    if (!(m_visible & (1u << m_focused)))
        moveFocus(1);
    // updateGeometry tells a parent layout that the size hints changed with the visible count.
    updateGeometry();
    relayout();
}

void TDBVerticalNavigator::SetOrientation(TvnOrientation o)
{
    // Returns early when nothing changes, so no relayout runs.
    if (o == m_orientation)
        return;
    m_orientation = o;
    updateGeometry();
    relayout();
}

void TDBVerticalNavigator::SetFlat(bool flat)
{
    m_flat = flat;
    for (QToolButton *b : m_buttons)
        b->setAutoRaise(flat);
}

void TDBVerticalNavigator::SetHints(const QStringList &hints)
{
    m_hints = hints;
    applyHints();
}

void TDBVerticalNavigator::SetShowHint(bool on)
{
    m_showHint = on;
    applyHints();
}

bool TDBVerticalNavigator::Aligned() const
{
    // Explicitly aligned, or implicitly so when the parent's layout manages this widget.
    if (m_aligned)
        return true;
    const QWidget *p = parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<TDBVerticalNavigator *>(this)) >= 0;
}

void TDBVerticalNavigator::SetAligned(bool on)
{
    m_aligned = on;
    relayout();
}

// Each hint splits at its first '|': "Start|Go to the first record" gives the tooltip "Start" and
// the status tip "Go to the first record"; without a bar both get the whole text. Tooltips are
// cleared while ShowHint is off, but status tips are always set. Entries past the tenth are
// ignored.
void TDBVerticalNavigator::applyHints()
{
    for (int i = 0; i < NavButtonCount; ++i) {
        QString hint = i < m_hints.size() ? m_hints[i] : QString();
        if (hint.isEmpty())
            hint = standardHint(NavButton(i));
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        const QString shortHint = bar < 0 ? hint : hint.left(bar);
        const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
        m_buttons[size_t(i)]->setToolTip(m_showHint ? shortHint : QString());
        m_buttons[size_t(i)]->setStatusTip(longHint);
    }
}

void TDBVerticalNavigator::relayout()
{
    // resize() below can send a resize event that calls back here; the flag stops that re-entry.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const NavigatorLayout l = NavigatorLayout::compute(size(), m_orientation, m_visible, Aligned());
    // A layout owns the size of the widgets it places.
    const QWidget *p = parentWidget();
    const bool inLayout = p && p->layout() && p->layout()->indexOf(this) >= 0;
    // The widget resizes itself only when no layout manages it, so trimming to whole buttons
    // happens only for freely placed navigators.
    if (l.size != size() && !inLayout)
        resize(l.size);
    for (int i = 0; i < NavButtonCount; ++i)
        m_buttons[size_t(i)]->setGeometry(l.buttons[size_t(i)]);
    m_inLayout = false;
}

void TDBVerticalNavigator::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void TDBVerticalNavigator::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Disabling the navigator or an ancestor disables every button through isEnabled() in
    // updateButtons; re-enabling restores them from the data set's state.
    if (e->type() == QEvent::EnabledChange)
        updateButtons();
}

void TDBVerticalNavigator::updateButtons()
{
    DataSet *ds = m_source ? m_source->GetDataSet() : nullptr;
    // No source, no data set, an inactive source or a disabled widget turns every button off.
    const bool active = isEnabled() && ds && m_source->State() != DataSetState::Inactive;
    auto set = [this](NavButton b, bool on) { m_buttons[size_t(b)]->setEnabled(on); };
    if (!active) {
        for (int i = 0; i < NavButtonCount; ++i)
            set(NavButton(i), false);
        return;
    }
    // Bof and Eof together mean the data set has no record, which is why Delete needs at least one
    // of them false.
    const bool bof = ds->Bof(), eof = ds->Eof();
    const bool canModify = ds->CanModify();
    const bool editing = ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
    set(NavButton::First, !bof);
    set(NavButton::Prior, !bof);
    set(NavButton::Next, !eof);
    set(NavButton::Last, !eof);
    set(NavButton::Delete, canModify && !(bof && eof));
    set(NavButton::Insert, canModify);
    set(NavButton::Refresh, canModify);
    set(NavButton::Edit, canModify && !editing);
    set(NavButton::Post, canModify && editing);
    set(NavButton::Cancel, canModify && editing);
}

// With no data set, or an inactive one, nothing runs: no callback, no action, no signal. BtnClick
// does not check whether the button is enabled; callers such as keyPressEvent do.
void TDBVerticalNavigator::BtnClick(NavButton b)
{
    DataSet *ds = m_source ? m_source->GetDataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    if (BeforeAction)
        BeforeAction(*this, b);
    switch (b) {
    case NavButton::First:
        ds->First();
        break;
    case NavButton::Prior:
        ds->Prior();
        break;
    case NavButton::Next:
        ds->Next();
        break;
    case NavButton::Last:
        ds->Last();
        break;
    case NavButton::Insert:
        ds->Insert();
        break;
    case NavButton::Delete:
        // With ConfirmDelete on, the record is deleted only if the user answers Ok. OnClick and
        // buttonClicked still follow when the user cancels.
        if (!m_confirmDelete || userDialogs().message(QApplication::applicationDisplayName(),
                                                      QStringLiteral("Cancellare il record?"), UserDialogs::Icon::Question,
                                                      UserDialogs::Ok | UserDialogs::Cancel) == UserDialogs::Ok)
            ds->Delete();
        break;
    case NavButton::Edit:
        ds->Edit();
        break;
    case NavButton::Post:
        ds->Post();
        break;
    case NavButton::Cancel:
        ds->Cancel();
        break;
    case NavButton::Refresh:
        ds->Refresh();
        break;
    }
    if (OnClick)
        OnClick(*this, b);
    emit buttonClicked(b);
}

// INDEX must be 0 to 9. Focus events call this with the current index to redraw the mark as focus
// comes and goes.
void TDBVerticalNavigator::setFocusedButton(int index)
{
    static_cast<NavigatorButton *>(m_buttons[size_t(m_focused)])->focusMark = false;
    m_buttons[size_t(m_focused)]->update();
    m_focused = index;
    static_cast<NavigatorButton *>(m_buttons[size_t(m_focused)])->focusMark = hasFocus();
    m_buttons[size_t(m_focused)]->update();
}

// Searches in STEP's direction, wrapping, for the next visible button. With First, Next and Last
// visible and Last focused, a step of 1 tries 4 to 9 and lands on 0; 0 < 3 means it wrapped, and
// since Last is still visible the focus stays there.
void TDBVerticalNavigator::moveFocus(int step)
{
    // With nothing visible there is no button to move to.
    if (!m_visible)
        return;
    int i = m_focused;
    // At most ten steps; if only the focused button is visible the search comes back to it and
    // nothing changes.
    for (int k = 0; k < NavButtonCount; ++k) {
        i = (i + step + NavButtonCount) % NavButtonCount;
        if (m_visible & (1u << i))
            break;
    }
    // The standard navigator stops at the ends instead of wrapping.
    if ((step > 0 && i < m_focused) || (step < 0 && i > m_focused)) {
        // Wrapping is allowed only when the current button was hidden, so SetVisibleButtons can
        // always move the mark onto a visible one.
        if (m_visible & (1u << m_focused))
            return;
    }
    setFocusedButton(i);
}

void TDBVerticalNavigator::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        moveFocus(-1);
        break;
    case Qt::Key_Right:
        moveFocus(1);
        break;
    case Qt::Key_Space:
        // Space presses only an enabled button, because BtnClick itself does not check.
        if (m_buttons[size_t(m_focused)]->isEnabled())
            BtnClick(NavButton(m_focused));
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Handled keys are accepted so they do not reach the parent widget.
    e->accept();
}

void TDBVerticalNavigator::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    setFocusedButton(m_focused);
}

void TDBVerticalNavigator::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    setFocusedButton(m_focused);
}
