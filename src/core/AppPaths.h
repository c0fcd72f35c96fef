#pragma once
// Where the program keeps its files: the executable's folder when it is
// writable (portable use, tests), otherwise $XDG_DATA_HOME/varnok.
#include <QString>

class AppPaths
{
public:
    // The folder for the settings file, the default catalogue, logs and backups.
    static QString programFolder();
    // The executable's file name without folder and extension ("varnok").
    static QString executableName();
    // The settings file: the program folder, the executable's name and ".ini".
    static QString settingsFilePath();

    // Tests and tools point these elsewhere; an empty text restores the default.
    static void setProgramFolder(const QString &folder);
    static void setExecutableName(const QString &name);
};
