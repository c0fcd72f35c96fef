/*
 * Text reads the error's text through ErrorText and asks IsLock whether it is the engine's lock
 * report; if so it returns LockMessage, otherwise the original text.
 */
#include "browse/logic/CommandFailure.h"

#include "catalogue/data/DataError.h"

namespace CommandFailure {

QString LockMessage()
{
    return QStringLiteral("Il libro è in modifica su un altro computer. Riprova fra poco.");
}

bool IsLock(const QString &text)
{
    // Plain substring tests on the engine's English wording, case as written: any one of the three
    // phrases anywhere in the text counts as a lock.
    return text.contains(QLatin1String("update conflicts with concurrent update")) ||
           text.contains(QLatin1String("lock conflict on no wait transaction")) ||
           text.contains(QLatin1String("deadlock"));
}

QString Text(const std::exception &e)
{
    const QString text = ErrorText(e);
    return IsLock(text) ? LockMessage() : text;
}

} // namespace CommandFailure
