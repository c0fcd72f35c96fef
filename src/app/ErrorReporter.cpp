#include "app/ErrorReporter.h"

#include "catalogue/data/DataError.h"
#include "core/Seams.h"

#include <QObject>
#include <QWidget>

namespace ErrorReporter {

QString Caption(const QObject *receiver)
{
    // Events often reach an inner part (a grid's viewport, a box's line edit):
    // the control the user knows is the first named one above it. Its object
    // name is a programmer's word ("POST", "gParoleLibri"): the box says what
    // the control's own hint says, when it has one.
    for (const QObject *o = receiver; o; o = o->parent()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (const auto *w = qobject_cast<const QWidget *>(o)) {
            const QString hint =
                w->toolTip().section(QLatin1Char('|'), 0, 0).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!hint.isEmpty() && !hint.contains(QLatin1Char('<')))
                return hint;
        }
        break;
    }
    return QStringLiteral("Errore:");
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
