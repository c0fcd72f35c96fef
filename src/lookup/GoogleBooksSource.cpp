/*
 * Builds the volumes query for one ISBN and reads the first volume of the answer into a FoundBook.
 * Text fields are cleaned, and the largest cover link that is a web address is kept.
 * HttpBookSource::lookup calls these two and does the HTTP and JSON checks around them.
 */
#include "lookup/GoogleBooksSource.h"

#include "lookup/BookText.h"
#include "lookup/LanguageNames.h"

#include <QJsonArray>
#include <QJsonObject>

QUrl GoogleBooksSource::requestUrl(const QString &isbn13) const
{
    return join(m_base, QStringLiteral("/books/v1/volumes"), QStringLiteral("q=isbn:%1").arg(isbn13));
}

bool GoogleBooksSource::readBook(const QJsonDocument &doc, const QString &isbn13, FoundBook &book) const
{
    const QJsonArray items = doc.object().value(QStringLiteral("items")).toArray();
    // A missing or empty "items" array counts as "ISBN not found", not as a failure.
    if (items.isEmpty())
        return false;
    // Only the first match is used; any further volumes in the answer are ignored.
    const QJsonObject info = items.first().toObject().value(QStringLiteral("volumeInfo")).toObject();
    book.title = BookText::clean(info.value(QStringLiteral("title")).toString());
    book.subtitle = BookText::clean(info.value(QStringLiteral("subtitle")).toString());
    for (const QJsonValue &a : info.value(QStringLiteral("authors")).toArray()) {
        const QString name = BookText::clean(a.toString());
        if (!name.isEmpty())
            book.authors.append(FoundAuthor{name, QStringLiteral("autore")});
    }
    book.publisher = BookText::clean(info.value(QStringLiteral("publisher")).toString());
    book.year = BookText::year(info.value(QStringLiteral("publishedDate")).toString());
    // A missing pageCount reads as 0, the "not known" value.
    book.pages = info.value(QStringLiteral("pageCount")).toInt();
    book.language = LanguageNames::threeLetterCode(info.value(QStringLiteral("language")).toString());
    book.description = info.value(QStringLiteral("description")).toString().trimmed();
    const QJsonObject images = info.value(QStringLiteral("imageLinks")).toObject();
    // Sizes are tried from the largest down, and the first one holding an http(s) address wins. So
    // a missing "extraLarge" falls through to "large", and so on.
    for (const char *size : {"extraLarge", "large", "medium", "thumbnail", "smallThumbnail"}) {
        const QString url = images.value(QLatin1String(size)).toString();
        if (BookText::isWebAddress(url)) {
            book.cover = url;
            break;
        }
    }
    return true;
}
