/*
 * Plugs Google Books into HttpBookSource: a fixed key and display name, plus the request address
 * and the JSON reading defined in the .cpp.
 */
#pragma once
// Google Books' volumes API: /books/v1/volumes?q=isbn:<isbn>.
#include "lookup/HttpBookSource.h"

class GoogleBooksSource : public HttpBookSource
{
public:
    using HttpBookSource::HttpBookSource;
    QString key() const override { return QStringLiteral("google"); }
    QString displayName() const override { return QStringLiteral("Google Books"); }

protected:
    QUrl requestUrl(const QString &isbn13) const override;
    bool readBook(const QJsonDocument &doc, const QString &isbn13, FoundBook &book) const override;
};
