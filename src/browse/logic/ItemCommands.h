#pragma once
// What the item editor does to the catalogue, without widgets: the
// navigators' transaction handling, the new-item flow, authors, new lookup
// values, duplication, the code suggestion, the today dates and keywords.
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class TArc;
class SqlTable;
struct RepeatDefaults;

class ItemCommands
{
public:
    enum class Lookup { Editore, Collana, Categoria };

    explicit ItemCommands(TArc &arc);

    // The edit table is in edit or insert state.
    bool Editing() const;
    // Editing, or the preference AutoEdit is on.
    bool Editable() const;
    // Puts the item into edit state unless it is being edited already.
    void EnsureEdit();

    // Browse navigator: a pending edit is saved before moving.
    void BeforeBrowseMove();
    // Edit navigator, before insert or edit: a transaction is running.
    void BeforeInsertOrEdit();
    // Edit navigator, before cancel: the running transaction is rolled back (retaining).
    void BeforeCancel();
    // Edit navigator, after refresh: the browse query open and re-read.
    void AfterRefresh();
    // After a post with automatic advance: the browse list's next row.
    void AdvanceBrowse();
    // After the navigator's insert: stores the placeholder "_" so the item
    // exists, applies REPEAT when given, empties the title. Errors are swallowed.
    void PrepareNewItem(const RepeatDefaults *repeat);

    // The author search table's filter for a typed text.
    static QString AuthorFilter(const QString &text);
    // Adds an author row to the item and re-reads the rows; false when it failed.
    bool AddAuthor(int authorId, int role);
    // Stores NAME as a new author and adds it to the item; errors swallowed.
    bool InsertNewAuthor(const QString &name, int role);

    // Stores a new publisher, series or category (committed at once, whatever
    // becomes of the item) and sets it on the item; errors (an empty name)
    // swallowed, the item's field unchanged.
    bool NewLookupValue(Lookup kind, const QString &name);

    // Copies the browse list's current item into a new item; errors are
    // shown in a box captioned "Duplica Libro".
    void DuplicateItem();
    // CODICE := largest numeric code + 1 when CODICE is empty; the number used, if any.
    std::optional<int> SuggestCode();
    // VENDIDATA or COMPRADATA := today, when the item is editable.
    bool SetToday(const QString &fieldName);

    // Keyword links of the item.
    bool IncludeKeyword();
    bool ExcludeKeyword();
    // The ID of the keyword WORD (blanks around it dropped): the stored word
    // matched without regard to case, or else WORD stored as a new keyword the
    // way the word list's own insert stores it, whose rules refuse an empty
    // word (DataError, in Italian).
    int KeywordId(const QString &word);
    // A word typed into the item's keyword row being edited: the row takes
    // the word's ID (the word made first when it is new). An empty or too long
    // word, or one the item already has, is refused with a warning box and
    // the row keeps its value; false then.
    bool SetTypedKeyword(const QString &word);

    // The film page of an IMDB title number; empty when there is none.
    static QUrl FilmPageUrl(const QVariant &imdb);

private:
    SqlTable &lookupTable(Lookup kind) const;
    SqlTable &lookupAuxTable(Lookup kind) const;
    static QString lookupField(Lookup kind);

    TArc &m_arc;
};
