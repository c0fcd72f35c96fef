/*
 * Splits a catalogue location text into server and path and derives the file's base name; a local
 * path is resolved against the program folder.
 */
#include "catalogue/CatalogueLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

CatalogueLocation CatalogueLocation::parse(const QString &requested, const QString &folder)
{
    CatalogueLocation loc;
    // Only the first colon splits: "host:/a:b" gives server "host" and path "/a:b", while ":x.fdb"
    // gives an empty server, that is a local file.
    const qsizetype colon = requested.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        loc.server = requested.left(colon);
        loc.path = requested.mid(colon + 1);
    } else {
        loc.path = QStringLiteral("libri.fdb");
    }
    if (loc.server.isEmpty()) {
        QString p = loc.path;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Example: folder "/opt/app" and ":data/../cat.fdb" give "/opt/app/cat.fdb"; an absolute
        // local path keeps its own folder.
        loc.path = QDir::cleanPath(QDir(folder).absoluteFilePath(p));
    }
    QString name = loc.path;
    // A server path keeps its backslashes for the engine; only the name read here uses slashes, so
    // "host:d:\x\cat.fdb" gives "cat".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    loc.baseName = QFileInfo(name).completeBaseName();
    return loc;
}

bool CatalogueLocation::namesServer(const QString &text)
{
    static const QRegularExpression server(QStringLiteral("^[A-Za-z0-9._-]+(/[A-Za-z0-9_-]+)?$"));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // colon > 0 rejects ":path", which stays a local file.
    return colon > 0 && server.match(text.left(colon)).hasMatch();
}
