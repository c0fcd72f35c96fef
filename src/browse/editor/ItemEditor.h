#pragma once
// The item editor under the browse list: the "Normale" and "Musica" tabs over
// the data module's edit table, the browse and edit navigators, author entry,
// quick lookup values, duplication, the code suggestion, the comment editor
// and the repeated-insertion button.
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class TArc;
class QAction;
class QTabWidget;
class QToolButton;
class TDBVerticalNavigator;
class DBComboBox;
class DBLookupComboBox;
class DBGrid;
class ItemCommands;
class AuthorEntry;
class CommentEditor;
class GeneralPanel;
class MusicPanel;
class BookPages;
class LinkPages;
class RepeatMode;
enum class NavButton;

class ItemEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ItemEditor(TArc &arc, QWidget *parent = nullptr);
    ~ItemEditor() override;

    // Installed fonts into the comment toolbar; the main window calls it on activation.
    void RefillFonts();
    // Shows or hides the "Commercio" tab and renames state 0 in the drop-downs.
    void ApplyCommerceMode(bool on);
    // AutoEdit and the link tables' editability after the preferences changed.
    void ApplyPreferences();
    // The grid part of the data module's editability rule: the author and
    // keyword grids read-only, the language grids disabled, outside editing.
    // Installed as TArc::OnLinkGridsEditability unless one is set already.
    void ApplyLinkGridsEditability(bool editing);

    // Controls the main window places elsewhere: the command bar's sbRipeti,
    // the "Extra" menu's "Avanzamento automatico dopo conferma" and the
    // browse popup's "&Duplica libro".
    QToolButton *RepeatButton() const;
    QAction *AutoAdvanceAction() const { return m_nextAfterPost; }
    QAction *DuplicateAction() const { return m_duplicate; }
    // The "Immagini" tab's page, filled by the image page.
    QWidget *ImagesPage() const;
    // The place of the front-cover view beside the item's pages.
    QWidget *CoverSlot() const { return m_coverSlot; }
    TDBVerticalNavigator *BrowseNavigator() const { return m_dbnLibri1; }
    TDBVerticalNavigator *EditNavigator() const { return m_dbnLibri2; }
    // The author grids, for the data module's editability rule.
    DBGrid *NormaleAuthorGrid() const;
    DBGrid *MusicaAuthorGrid() const;
    DBGrid *KeywordGrid() const;
    DBGrid *OtherLanguagesGrid() const;
    DBGrid *SubtitleLanguagesGrid() const;

    bool RepeatedInsertion() const;
    void SetRepeatedInsertion(bool on);
    bool AutoAdvance() const;

    // Opens a web address (the film page); the main window sets the system's.
    std::function<void(const QUrl &)> OpenUrl;
    // "Acquisisci immagine" on the "Musica" tab.
    std::function<void()> OnAcquireImage;
    // "Cerca dati" beside ISBN, or Return in the ISBN box: the box's text.
    std::function<void(const QString &isbn)> OnIsbnLookup;

    // Handlers the main window and its menus call.
    void dbnLibri1BeforeAction(NavButton button);
    void dbnLibri2BeforeAction(NavButton button);
    void dbnLibri2Click(NavButton button);
    void Duplicalibro1Click();
    void Suggerisci1Click();
    void sbVendutoOggiClick();
    void sbCompratoOggiClick();
    void sbMusicaEditoreInsertClick();
    void sbMusicaCollanaInsertClick();
    void sbMusicaCategoriaInsertClick();
    void SpeedButton11Click();

    ItemCommands &Commands() const { return *m_cmd; }
    AuthorEntry &NormaleAuthors() const { return *m_normaleAuthors; }
    AuthorEntry &MusicaAuthors() const { return *m_musicaAuthors; }
    CommentEditor &Comment() const { return *m_comment; }
    RepeatMode &Repeat() const { return *m_repeat; }

signals:
    // A double-click on the discount box: show the discounts page.
    void discountPageRequested();

private:
    void buildNavigators();
    void wireLookupClearing();
    bool musicShowing() const;
    void focusKind();
    void newLookupValue(int which);
    // An empty browse list leaves the pages blank and disabled.
    void followListRows();

    TArc &m_arc;
    std::unique_ptr<ItemCommands> m_cmd;
    RepeatMode *m_repeat = nullptr;
    QTabWidget *m_pgInput = nullptr;
    QTabWidget *m_pgLibro = nullptr;
    TDBVerticalNavigator *m_dbnLibri1 = nullptr;
    TDBVerticalNavigator *m_dbnLibri2 = nullptr;
    GeneralPanel *m_general = nullptr;
    MusicPanel *m_music = nullptr;
    BookPages *m_book = nullptr;
    LinkPages *m_links = nullptr;
    AuthorEntry *m_normaleAuthors = nullptr;
    AuthorEntry *m_musicaAuthors = nullptr;
    CommentEditor *m_comment = nullptr;
    QWidget *m_commerceTab = nullptr;
    QWidget *m_imagesTab = nullptr;
    QWidget *m_coverSlot = nullptr;
    QAction *m_nextAfterPost = nullptr;
    QAction *m_duplicate = nullptr;
    bool m_ownsGridHook = false;
    bool m_empty = false;
};
