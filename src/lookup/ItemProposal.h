#pragma once
// What the sources found, field by field, beside what the item holds: the
// rows of the review window and of the automatic completion. A field is
// proposed when some source found it; it is ticked when the item's own value
// is empty, so nothing the user typed is replaced without asking.
#include "lookup/FoundBook.h"

#include <QList>
#include <QString>
#include <QStringList>

// The item's current values, as shown in the review window.
struct ItemValues
{
    QString title, publisher, series, number, year, pages, language;
    QStringList authors; // "Name (role)"
    bool hasImages = false;
};

struct ProposedField
{
    enum class Kind { Title, Authors, Publisher, Series, Number, Year, Pages, Language, Cover };
    Kind kind = Kind::Title;
    QString label;   // the editor's caption of the field
    QString current; // what the item holds, as text
    QString found;   // what the source found, as text
    QString source;  // the source's display name
    bool ticked = false;
    QString value;              // the value to write (text, name, year, language name, cover address)
    QList<FoundAuthor> authors; // Authors
    int pages = 0;              // Pages
};

class ItemProposal
{
public:
    // One row per field that a source found, the first source in order
    // giving each field; failed and empty answers give nothing.
    static QList<ProposedField> build(const ItemValues &item, const QList<SourceAnswer> &answers);
    // The name shown for a source key ("openlibrary" -> "Open Library").
    static QString sourceName(const QString &key);
    // The Italian lines of the answers that failed, one per source.
    static QStringList failures(const QList<SourceAnswer> &answers);
};
