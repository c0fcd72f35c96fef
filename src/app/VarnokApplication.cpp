/*
 * Sets up the application object. Construction installs Qt's Italian translation together with
 * QtItalianGaps, and notify runs every event delivery inside ErrorReporter::Guard.
 */
#include "app/VarnokApplication.h"

#include "app/ErrorReporter.h"
#include "app/QtItalianGaps.h"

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
    // Loads the Italian "qtbase" file, with "_" as the prefix separator, from Qt's translations
    // folder. If no such file exists, the translator is deleted and nothing is installed.
    if (!qt->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return nullptr;
    }
    QCoreApplication::installTranslator(qt);
    // Installed last, asked first: only for the texts the file above lacks.
    QCoreApplication::installTranslator(new QtItalianGaps(qt));
    return qt;
}

bool VarnokApplication::notify(QObject *receiver, QEvent *event)
{
    return ErrorReporter::Guard(receiver, [&] { return QApplication::notify(receiver, event); });
}
