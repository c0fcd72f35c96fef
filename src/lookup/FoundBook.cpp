/*
 * Turns a found book into the title an item stores and into the JSON object printed for one
 * source's answer. Failed and not-found answers carry only the source, the ISBN and an error line.
 * Found answers list only the fields that hold a value.
 */
#include "lookup/FoundBook.h"

#include <QJsonArray>

QString FoundBook::fullTitle() const
{
    // The subtitle is dropped when the title already contains it, ignoring case: title "Dune:
    // Messiah" with subtitle "messiah" stays "Dune: Messiah".
    if (subtitle.isEmpty() || title.contains(subtitle, Qt::CaseInsensitive))
        return title;
    return title + QStringLiteral(" : ") + subtitle;
}

QJsonObject SourceAnswer::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("source"), source);
    o.insert(QStringLiteral("isbn"), isbn);
    if (status == Status::Failed) {
        o.insert(QStringLiteral("error"), error);
        return o;
    }
    if (status == Status::NotFound) {
        o.insert(QStringLiteral("error"), QStringLiteral("ISBN non trovato"));
        return o;
    }
    // Empty strings are left out of the object rather than written as "".
    const auto put = [&o](const char *key, const QString &value) {
        if (!value.isEmpty())
            o.insert(QLatin1String(key), value);
    };
    put("title", book.title);
    put("subtitle", book.subtitle);
    if (!book.authors.isEmpty()) {
        QJsonArray list;
        for (const FoundAuthor &a : book.authors)
            list.append(QJsonObject{{QStringLiteral("name"), a.name}, {QStringLiteral("role"), a.role}});
        o.insert(QStringLiteral("authors"), list);
    }
    put("publisher", book.publisher);
    put("year", book.year);
    // Zero pages means not known, so no "pages" key is written at all.
    if (book.pages > 0)
        o.insert(QStringLiteral("pages"), book.pages);
    put("language", book.language);
    put("series", book.series);
    put("number", book.number);
    put("cover", book.cover);
    return o;
}
