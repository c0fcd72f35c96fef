#pragma once
// The engine's backup mode on a local catalogue: while it holds, the file
// stays still and changes go to a delta file beside it. Ended on every way
// out; a catalogue left in it by a killed copy is brought back at open.
#include <QLockFile>
#include <QString>
#include <memory>

namespace fb {
class Connection;
}

class BackupMode
{
public:
    // Enters backup mode on CONN (attached to the local file) and marks the
    // copy as running for other programs opening the file.
    explicit BackupMode(fb::Connection &conn);
    // Ends backup mode if end() was not reached (the connection must still be attached).
    ~BackupMode();
    BackupMode(const BackupMode &) = delete;
    BackupMode &operator=(const BackupMode &) = delete;

    // Whether the file is still held by this copy: false when another
    // program ended backup mode meanwhile (the copy may then be torn).
    bool stillHeld() const;
    // Ends backup mode and checks the engine is back to normal; throws when not.
    void end();

    // The engine's backup state of CONN's database: 0 normal, 1 stalled, 2 merge.
    static int state(fb::Connection &conn);
    // At open: a local catalogue left in backup mode with no copy running is
    // brought back to normal. True when it was; throws when it cannot be.
    static bool endLeftOver(fb::Connection &conn);

private:
    static QString lockPath(const QString &database);
    static void endOn(fb::Connection &conn);
    fb::Connection &m_conn;
    std::unique_ptr<QLockFile> m_lock;
    bool m_active = false;
};
