#pragma once
// The words a command uses when it stops on an error: a row another desk
// holds is told as the item editor tells it, not in the engine's English.
#include <QString>

#include <exception>

namespace CommandFailure {

// The editor's message for a row held by another desk.
QString LockMessage();
// True when TEXT is the engine's report of a row held by another transaction.
bool IsLock(const QString &text);
// The text to show for E: the lock message for a lock, else the error's own text.
QString Text(const std::exception &e);

} // namespace CommandFailure
