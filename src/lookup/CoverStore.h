#pragma once
// A found cover downloaded into the covers folder under a name of the
// program's own ("isbn9788804668237.jpg", "-2" and on when taken), never the
// server's: an address cannot choose where a file goes.
#include "lookup/HttpFetcher.h"

#include <QString>

class CoverStore
{
public:
    static constexpr qint64 MaxCoverBytes = 10 * 1024 * 1024;

    explicit CoverStore(const QString &coversFolder);

    // Downloads URL and keeps it when it is a picture. Returns the file's
    // full path, or empty with error() saying why in Italian.
    QString download(const QString &url, const QString &isbn13);
    QString error() const { return m_error; }

    // The first free name for ISBN13 with EXTENSION in FOLDER.
    static QString freeName(const QString &folder, const QString &isbn13, const QString &extension);

private:
    QString m_folder;
    QString m_error;
};
