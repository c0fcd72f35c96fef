#pragma once
// The commands on catalogue files: choose a file, open it, make an empty
// catalogue from the template, and back the open one up (also offered by
// itself once a week when the program ends). No widgets: the preferences
// page calls these and shows their results.
#include <QDate>
#include <QString>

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

private:
    TArc &m_arc;
};
