/*
 * Builds Open Library's books request for one ISBN and reads its JSON answer into a FoundBook. It
 * takes the title, subtitle, named authors as plain authors, the first publisher, the year from
 * the publish date, the page count and the largest cover that is a web address.
 */
#include "lookup/OpenLibrarySource.h"

#include "lookup/BookText.h"

#include <QJsonArray>
#include <QJsonObject>

QUrl OpenLibrarySource::requestUrl(const QString &isbn13) const
{
    return join(m_base, QStringLiteral("/api/books"),
                QStringLiteral("bibkeys=ISBN:%1&format=json&jscmd=data").arg(isbn13));
}

bool OpenLibrarySource::readBook(const QJsonDocument &doc, const QString &isbn13, FoundBook &book) const
{
    const QJsonObject root = doc.object();
    // The answer is keyed by the bibkey asked for; an unknown ISBN gives {}.
    QJsonObject data = root.value(QStringLiteral("ISBN:") + isbn13).toObject();
    // When the answer has one entry under a different key, that entry is read instead.
    if (data.isEmpty() && root.size() == 1)
        data = root.begin().value().toObject();
    if (data.isEmpty())
        return false;
    book.title = BookText::clean(data.value(QStringLiteral("title")).toString());
    book.subtitle = BookText::clean(data.value(QStringLiteral("subtitle")).toString());
    for (const QJsonValue &a : data.value(QStringLiteral("authors")).toArray()) {
        const QString name = BookText::clean(a.toObject().value(QStringLiteral("name")).toString());
        if (!name.isEmpty())
            book.authors.append(FoundAuthor{name, QStringLiteral("autore")});
    }
    const QJsonArray publishers = data.value(QStringLiteral("publishers")).toArray();
    if (!publishers.isEmpty())
        book.publisher = BookText::clean(publishers.first().toObject().value(QStringLiteral("name")).toString());
    book.year = BookText::year(data.value(QStringLiteral("publish_date")).toString());
    // A missing page count reads as 0.
    book.pages = data.value(QStringLiteral("number_of_pages")).toInt();
    const QJsonObject cover = data.value(QStringLiteral("cover")).toObject();
    // Sizes are tried largest first, and the first one that holds a web address becomes the cover.
    for (const char *size : {"large", "medium", "small"}) {
        const QString url = cover.value(QLatin1String(size)).toString();
        if (BookText::isWebAddress(url)) {
            book.cover = url;
            break;
        }
    }
    return true;
}
