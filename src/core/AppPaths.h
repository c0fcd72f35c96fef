#pragma once
// Where the program keeps its files. Started from a folder it may write to
// that is not an installed layout (a build, a portable copy), everything lives
// beside the executable. Installed (a read-only folder, or a bin/ folder with
// share/varnok beside it), each user's files follow the XDG folders and the
// read-only template comes from share/varnok.
#include <QString>

class AppPaths
{
public:
    struct Layout
    {
        bool installed = false;
        // The catalogue, backups, logs and upgrade scripts.
        QString dataFolder;
        // The settings file and the language files.
        QString settingsFolder;
        // The empty catalogue template and the engine configuration, read only.
        QString sharedFolder;
        // The engine's own root (its configuration and links to the system's engine).
        QString engineRoot;
        // The engine's lock files: every process opening one catalogue must share it.
        QString engineLock;
        // The engine's sort files; empty leaves the engine's default.
        QString engineTemp;
    };

    // The layout of a program started from EXEDIR, read from the environment now.
    static Layout layoutFor(const QString &exeDir);
    // The layout of this process (from the executable's folder, or the current
    // folder without an application object).
    static Layout layout();

    // The folder for the default catalogue, logs, backups and upgrade scripts.
    // The first call of an installed copy prepares it (see prepareDataFolder).
    static QString programFolder();
    // The executable's file name without folder and extension ("varnok").
    static QString executableName();
    // The settings file: the executable's name and ".ini" in the settings folder.
    static QString settingsFilePath();

    // Makes LAYOUT's data folder and, on first start, the catalogue "libri.fdb"
    // in it from the template, unless the settings file SETTINGS names another
    // location. The template is also linked into the data folder, where the
    // commands that create a catalogue look for it. Returns an Italian text of
    // what failed, empty on success.
    static QString prepareDataFolder(const Layout &layout, const QString &settings);

    // Tests and tools point these elsewhere; an empty text restores the default.
    static void setProgramFolder(const QString &folder);
    static void setExecutableName(const QString &name);
};
