#include "browse/logic/WebLinks.h"

namespace WebLinks {

QString EntryUrl(const QString &link)
{
    if (link.isEmpty())
        return QString();
    if (link.left(4).compare(QLatin1String("HTTP"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("http://") + link;
    return link;
}

QString WikipediaUrl(const QString &name)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char(' '), QLatin1Char('+'));
    return QStringLiteral("http://it.wikipedia.org/w/index.php?title=Special:Search&search=") + n;
}

QString ImdbUrl(const QString &imdb)
{
    const QString t = imdb.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    // Leading zeros drop: "0012" gives tt12.
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QStringLiteral("http://www.imdb.com/title/tt") + QString::number(n) : QString();
}

} // namespace WebLinks
