#pragma once
// A UNIMARC bibliographic record (as MARCXML, the form YAZ renders records
// in) turned into a found book: 200 title, 700/701/702 authors with their
// relator codes, 210 publisher and year, 215 pages, 101 language, 225 series.
#include "lookup/FoundBook.h"

#include <QByteArray>

class UnimarcRecord
{
public:
    // False when XML holds no record.
    static bool read(const QByteArray &xml, FoundBook &book);
    // The catalogue's role name for a UNIMARC relator code ("070" -> "autore").
    static QString roleName(const QString &relatorCode, const QString &tag);
};
