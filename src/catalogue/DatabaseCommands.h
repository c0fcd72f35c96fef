#pragma once
// The commands on catalogue files: choose a file, open it, make an empty
// catalogue from the template, and back the open one up (also offered by
// itself once a week when the program ends). No widgets: the preferences
// page calls these and shows their results.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class TArc;

class DatabaseCommands
{
public:
    explicit DatabaseCommands(TArc &arc) : m_arc(arc) {}

    // The location text for a chosen file: ":" and its path relative to the
    // program folder (absolute when it cannot be reached from there).
    static QString LocationOfFile(const QString &file, const QString &programFolder);
    // The backup copy's name: the base name, a blank, the date as yyyymmdd, ".fdb".
    static QString BackupFileName(const QString &baseName, const QDate &day);
    // Where a backup made at NOW goes in FOLDER: the day's name for the first
    // of the day; later ones add the time (hhmm, then hhmmss, then a number),
    // so that no earlier copy is ever replaced.
    static QString BackupTarget(const QString &folder, const QString &baseName, const QDateTime &now);

    // sbDatabase: the location of the file the user picks; empty when cancelled.
    QString ChooseFile() const;
    // "Apri database": opens the catalogue at TEXT unless it is the open one.
    // True when another catalogue was opened.
    bool OpenDatabase(const QString &text);
    // "Crea database vuoto": asks for a name and copies the template there.
    void CreateEmptyDatabase();
    // The template copied to PATH; nothing when PATH exists already. True when copied.
    bool CreateEmptyDatabaseAt(const QString &path);
    // The backup (the weekly offer unless FORCED); true when the copy was made.
    // Leaves the connection closed.
    bool BackupDatabase(bool forced);
    // "Esegui backup": the backup, its outcome, and the catalogue opened again.
    void RunBackup();

    // Whether the open catalogue lives on a database server.
    static bool OnServer();

    // A consistent copy of the local catalogue SOURCE at TARGET while other
    // programs may write to it: the engine's backup mode holds the file still
    // during the copy, and the copy is checked to open. Throws on failure and
    // leaves no TARGET behind.
    static void CopyCatalogue(const QString &source, const QString &target);
    // Sees the bytes copied so far after each block (tests write meanwhile).
    static void setCopyHook(std::function<void(qint64)> hook);

private:
    TArc &m_arc;
};
