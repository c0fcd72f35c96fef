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
    // Events often reach an inner part (a grid's viewport, a box's line edit):
    // the control the user knows is the first named one above it.
    for (const QObject *o = receiver; o; o = o->parent()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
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
