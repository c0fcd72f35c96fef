/*
 * Turns the answers of the book sources into review rows. build walks a fixed list of fields, and
 * for each one takes the first answer, in the order given, that was found and has a non-empty
 * value for that field. Each row keeps the item's current text beside the found text and names its
 * source through sourceName. A row starts ticked only when the current text is blank after
 * trimming. failures only gathers the error lines of the failed answers.
 */
#include "lookup/ItemProposal.h"

#include "lookup/LanguageNames.h"

#include <functional>

QString ItemProposal::sourceName(const QString &key)
{
    if (key == QLatin1String("openlibrary"))
        return QStringLiteral("Open Library");
    if (key == QLatin1String("google"))
        return QStringLiteral("Google Books");
    if (key == QLatin1String("sbn"))
        return QStringLiteral("SBN");
    // Unknown keys are shown as they are.
    return key;
}

QStringList ItemProposal::failures(const QList<SourceAnswer> &answers)
{
    QStringList lines;
    for (const SourceAnswer &a : answers)
        if (a.status == SourceAnswer::Status::Failed)
            lines.append(a.error);
    return lines;
}

QList<ProposedField> ItemProposal::build(const ItemValues &item, const QList<SourceAnswer> &answers)
{
    QList<ProposedField> rows;
    using Kind = ProposedField::Kind;
    // The first found answer with a non-empty VALUE gives the row.
    const auto add = [&](Kind kind, const char *label, const QString &current,
                         const std::function<QString(const FoundBook &)> &value) {
        // Returning after the first hit means a later source never adds a second row for the same
        // field.
        for (const SourceAnswer &a : answers) {
            if (!a.found())
                continue;
            const QString v = value(a.book);
            if (v.isEmpty())
                continue;
            ProposedField f;
            f.kind = kind;
            f.label = QString::fromUtf8(label);
            f.current = current;
            f.found = v;
            f.value = v;
            f.source = sourceName(a.source);
            // A current value of blanks only counts as empty, so that field is ticked.
            f.ticked = current.trimmed().isEmpty();
            if (kind == Kind::Authors)
                f.authors = a.book.authors;
            if (kind == Kind::Pages)
                f.pages = a.book.pages;
            rows.append(f);
            return;
        }
    };
    add(Kind::Title, "Titolo", item.title, [](const FoundBook &b) { return b.fullTitle(); });
    add(Kind::Authors, "Autori", item.authors.join(QStringLiteral("; ")), [](const FoundBook &b) {
        QStringList names;
        // Plain authors appear by name only; any other role is added after the name, e.g. "Rossi
        // (traduttore)", and all are joined with "; ".
        for (const FoundAuthor &a : b.authors)
            names.append(a.role == QLatin1String("autore") ? a.name : QStringLiteral("%1 (%2)").arg(a.name, a.role));
        return names.join(QStringLiteral("; "));
    });
    add(Kind::Publisher, "Editore", item.publisher, [](const FoundBook &b) { return b.publisher; });
    add(Kind::Series, "Collana", item.series, [](const FoundBook &b) { return b.series; });
    add(Kind::Number, "Numero", item.number, [](const FoundBook &b) { return b.number; });
    add(Kind::Year, "Anno", item.year, [](const FoundBook &b) { return b.year; });
    // A page count of 0 or less gives an empty value, so that source gives no Pages row.
    add(Kind::Pages, "Durata/Pagine", item.pages,
        [](const FoundBook &b) { return b.pages > 0 ? QString::number(b.pages) : QString(); });
    add(Kind::Language, "Lingua", item.language, [](const FoundBook &b) {
        const QString name = LanguageNames::italianName(b.language);
        // A code without an Italian name is shown as the source gave it.
        return name.isEmpty() ? b.language : name;
    });
    // When images exist, the cover's current text is a placeholder, so the cover row is proposed
    // but left unticked.
    add(Kind::Cover, "Copertina", item.hasImages ? QStringLiteral("(immagini presenti)") : QString(),
        [](const FoundBook &b) { return b.cover; });
    return rows;
}
