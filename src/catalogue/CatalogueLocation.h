#pragma once
// Where a catalogue location text points: "server:path", ":local path", or
// anything without a colon (also empty) for "libri.fdb" in the program folder.
#include <QString>

struct CatalogueLocation
{
    QString server;   // empty: the embedded engine on a local file
    QString path;     // as the engine gets it; local paths made absolute
    QString baseName; // the file name without folder and extension

    // FOLDER is the executable's folder, where relative local paths start.
    static CatalogueLocation parse(const QString &requested, const QString &folder);
    // Whether TEXT is written "server:path", the server a host name or address,
    // optionally with "/port" (or "/service") for a server on another port.
    // A command line reads anything else as a file path.
    static bool namesServer(const QString &text);
};
