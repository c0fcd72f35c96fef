#pragma once
// TDBVerticalNavigator: the ten data navigator buttons (first ... refresh),
// laid out in a row or a column, enabled after the data set's state and
// position. DBNavigator is the same control laid out in a row.
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

#include "catalogue/data/DataSource.h"
class QToolButton;

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
constexpr int NavButtonCount = 10;
enum TvnOrientation { vnOriz, vnVert };

// A set of buttons, one bit per NavButton.
using NavButtons = unsigned;
constexpr NavButtons navBit(NavButton b)
{
    return 1u << unsigned(b);
}
constexpr NavButtons AllNavButtons = (1u << NavButtonCount) - 1;

// Where the buttons go for a navigator of SIZE: the size it takes and each
// button's rectangle (hidden buttons just outside the right edge). ALIGNED:
// placed by its parent, so the size is kept and the remainder spread.
struct NavigatorLayout
{
    QSize size;
    std::array<QRect, NavButtonCount> buttons;

    static NavigatorLayout compute(QSize size, TvnOrientation orientation, NavButtons visible, bool aligned);
};

class TDBVerticalNavigator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
    Q_PROPERTY(bool Aligned READ Aligned WRITE SetAligned)
public:
    using ButtonEvent = std::function<void(TDBVerticalNavigator &, NavButton)>;

    explicit TDBVerticalNavigator(QWidget *parent = nullptr);
    ~TDBVerticalNavigator() override;

    DataSource *GetDataSource() const { return m_source; }
    void SetDataSource(DataSource *source);
    NavButtons VisibleButtons() const { return m_visible; }
    void SetVisibleButtons(NavButtons buttons);
    TvnOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TvnOrientation o);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    // One hint per button; a non-empty line replaces the standard hint.
    // "short|long" gives the tooltip and the status tip.
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on);
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool on) { m_confirmDelete = on; }
    // Placed by its parent (or a layout): keeps its size instead of trimming it.
    bool Aligned() const;
    void SetAligned(bool on);

    // Raised before a button's action (may Abort()) and after it.
    ButtonEvent BeforeAction;
    ButtonEvent OnClick;

    // What a click on BUTTON does.
    void BtnClick(NavButton button);
    // Enables the buttons for the data set as it is now; for changes that
    // raise no data event (its read-only flag).
    void UpdateButtons() { updateButtons(); }
    QToolButton *button(NavButton b) const { return m_buttons[size_t(b)]; }
    int FocusedButton() const { return m_focused; }
    static QString standardHint(NavButton b);
    static QString buttonName(NavButton b); // "FIRST" ... "REFRESH"

    // For layouts: the visible buttons at their usual size, and at their
    // smallest.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void buttonClicked(NavButton button);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void relayout();
    void updateButtons();
    void applyHints();
    void moveFocus(int step);
    void setFocusedButton(int index);

    QPointer<DataSource> m_source;
    std::array<QToolButton *, NavButtonCount> m_buttons{};
    NavButtons m_visible = AllNavButtons;
    TvnOrientation m_orientation = vnVert;
    bool m_flat = false;
    bool m_showHint = false;
    bool m_confirmDelete = true;
    bool m_aligned = false;
    bool m_inLayout = false;
    int m_focused = 0;
    QStringList m_hints;
    QList<QMetaObject::Connection> m_connections;
};
