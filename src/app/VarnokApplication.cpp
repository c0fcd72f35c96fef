#include "app/VarnokApplication.h"

#include "app/ErrorReporter.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

VarnokApplication::VarnokApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    LoadQtItalian(this);
}

QTranslator *VarnokApplication::LoadQtItalian(QObject *owner)
{
    auto *qt = new QTranslator(owner);
    if (!qt->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return nullptr;
    }
    QCoreApplication::installTranslator(qt);
    return qt;
}

bool VarnokApplication::notify(QObject *receiver, QEvent *event)
{
    return ErrorReporter::Guard(receiver, [&] { return QApplication::notify(receiver, event); });
}
