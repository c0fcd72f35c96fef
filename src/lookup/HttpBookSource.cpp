/*
 * Runs one lookup for the JSON sources. It fetches the subclass's address and treats HTML pages
 * and unreadable JSON as failures. It then lets the subclass read the book and marks it found only
 * when the title is not blank.
 */
#include "lookup/HttpBookSource.h"

#include <QJsonParseError>

QUrl HttpBookSource::join(const QString &base, const QString &path, const QString &query)
{
    QUrl url(base.trimmed());
    QString p = url.path();
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    url.setPath(p + path);
    url.setQuery(query);
    return url;
}

SourceAnswer HttpBookSource::lookup(const QString &isbn13)
{
    const HttpAnswer http = m_fetcher.get(requestUrl(isbn13));
    if (!http.ok)
        return failed(isbn13, http.error);
    // Only the first 256 bytes are looked at. A body starting with "<" counts as a web page even
    // without an HTML content type.
    const QByteArray head = http.body.left(256).trimmed().toLower();
    if (http.contentType.contains("html") || head.startsWith("<"))
        return failed(isbn13,
                      QStringLiteral("il server ha risposto con una pagina web invece che con i dati del libro"));
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(http.body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return failed(isbn13, QStringLiteral("risposta non leggibile (JSON non valido)"));
    SourceAnswer a = answer(isbn13);
    // When readBook finds nothing, the answer is returned without being marked found.
    if (!readBook(doc, isbn13, a.book))
        return a;
    if (a.book.title.trimmed().isEmpty())
        return failed(isbn13, QStringLiteral("il libro trovato non ha titolo, dati scartati"));
    a.status = SourceAnswer::Status::Found;
    return a;
}
