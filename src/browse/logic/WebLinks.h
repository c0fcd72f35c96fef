#pragma once
// The addresses the lookup pages and the item editor open.
#include <QString>

namespace WebLinks {
// An entry's own link: empty when there is nothing to open, "http://" put in
// front when it does not start with "http".
QString EntryUrl(const QString &link);
// The Italian-language Wikipedia search for NAME (trimmed, blanks as "+").
QString WikipediaUrl(const QString &name);
// The film database's title page of IMDB; empty without a number.
QString ImdbUrl(const QString &imdb);
} // namespace WebLinks
