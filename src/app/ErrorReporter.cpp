#include "app/ErrorReporter.h"

#include "catalogue/data/DataError.h"
#include "core/Seams.h"

#include <QMetaObject>
#include <QObject>

namespace ErrorReporter {

QString Caption(const QObject *receiver)
{
    if (!receiver)
        return QStringLiteral("Varnok");
    if (!receiver->objectName().isEmpty())
        return receiver->objectName();
    return QString::fromLatin1(receiver->metaObject()->className());
}

bool Guard(QObject *receiver, const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        userDialogs().message(Caption(receiver), ErrorText(e), UserDialogs::Icon::Error, UserDialogs::Ok);
    } catch (...) {
        userDialogs().message(Caption(receiver), QStringLiteral("Errore sconosciuto."), UserDialogs::Icon::Error,
                              UserDialogs::Ok);
    }
    return false;
}

} // namespace ErrorReporter
