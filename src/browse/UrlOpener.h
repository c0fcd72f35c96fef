#pragma once
// Opening a web address with the system's handler, and the addresses the
// lookup pages and the item editor open.
#include <QString>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Does not wait and ignores the outcome.
    virtual void open(const QString &address) = 0;
};

// The installed opener (the desktop's until one is set; nullptr restores it).
UrlOpener &urlOpener();
void setUrlOpener(UrlOpener *opener);

namespace WebLinks {
// An entry's own link: empty when there is nothing to open, "http://" put in
// front when it does not start with "http".
QString EntryUrl(const QString &link);
// The Italian-language Wikipedia search for NAME (trimmed, blanks as "+").
QString WikipediaUrl(const QString &name);
// The film database's title page of IMDB; empty without a number.
QString ImdbUrl(const QString &imdb);
} // namespace WebLinks
