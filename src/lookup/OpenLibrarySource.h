/*
 * An HttpBookSource for Open Library, keyed "openlibrary", that supplies the request address and
 * the reader of the JSON answer.
 */
#pragma once
// Open Library's books API: /api/books?bibkeys=ISBN:<isbn>&format=json&jscmd=data.
#include "lookup/HttpBookSource.h"

class OpenLibrarySource : public HttpBookSource
{
public:
    using HttpBookSource::HttpBookSource;
    QString key() const override { return QStringLiteral("openlibrary"); }
    QString displayName() const override { return QStringLiteral("Open Library"); }

protected:
    QUrl requestUrl(const QString &isbn13) const override;
    bool readBook(const QJsonDocument &doc, const QString &isbn13, FoundBook &book) const override;
};
