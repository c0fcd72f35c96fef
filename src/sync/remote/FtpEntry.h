#pragma once
// One entry of an FTP directory listing.
#include <QString>

struct FtpEntry
{
    QString name;      // as the server lists it, without folder
    QString path;      // the folder asked for followed by the name
    qint64 size = -1;  // -1 when the listing gives none
    bool isDirectory = false;
};
