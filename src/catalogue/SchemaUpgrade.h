#pragma once
// Brings a catalogue up to the current schema: update files beside the
// executable first, then the built-in statements for missing revisions.
#include <QString>
#include <QStringList>
#include <functional>

namespace fb {
class Connection;
}

class DBUpdater
{
public:
    enum Outcome { Nothing = 0, Upgraded = 1, Failed = 2 };

    // FOLDER holds the "Update??.sql" files (the executable's folder).
    DBUpdater(fb::Connection &connection, const QString &folder);

    // Called first when the connection is not attached yet (the first connect
    // of the program); its errors count as a failed upgrade.
    void setConnector(std::function<void()> connect) { m_connect = std::move(connect); }

    // Runs both stages and reports through the progress log. On failure it
    // shows "Non riesco ad aprire il database." and ends the program through
    // the program-end hook; the outcome is returned when the hook returns.
    Outcome UpgradeSchema();

    // Runs a script; on error logs its text, a line break and the script, and
    // returns false. Never throws.
    bool RunUpgradeScript(const QString &text);

    // What ending the program means: exit by default; tests and the
    // command line install their own.
    static void setProgramEnd(std::function<void(int)> end);
    static void endProgram(int code);

    // Sees each upgrade statement before it runs, on the thread that runs it (tests stop the run there).
    static void setStatementHook(std::function<void(const QString &)> hook);

private:
    Outcome runUpdateFiles();
    Outcome runBuiltIn();
    void beginOnce();
    // Stops the run when the catalogue was made by a newer program.
    void refuseNewer();
    QStringList libriColumns();
    void stampRevision(int revision);

    fb::Connection &m_conn;
    QString m_folder;
    bool m_begun = false;
    bool m_newer = false;
    std::function<void()> m_connect;
};
