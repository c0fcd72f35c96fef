#pragma once
// The part the JSON sources share: the request to the base address with a
// path kept, the checks that the answer is JSON, and the check that a found
// book has a title.
#include "lookup/BookSource.h"
#include "lookup/HttpFetcher.h"

#include <QJsonDocument>
#include <QUrl>

class HttpBookSource : public BookSource
{
public:
    HttpBookSource(const QString &baseUrl, const HttpFetcher &fetcher) : m_base(baseUrl), m_fetcher(fetcher) {}

    SourceAnswer lookup(const QString &isbn13) override;

    // BASE with PATH appended to its own path and QUERY as its query.
    static QUrl join(const QString &base, const QString &path, const QString &query);

protected:
    // The request for ISBN13.
    virtual QUrl requestUrl(const QString &isbn13) const = 0;
    // Fills BOOK from the parsed answer; false when the ISBN is not in it.
    virtual bool readBook(const QJsonDocument &doc, const QString &isbn13, FoundBook &book) const = 0;

    QString m_base;

private:
    HttpFetcher m_fetcher;
};
