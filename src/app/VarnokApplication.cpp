#include "app/VarnokApplication.h"

#include "app/ErrorReporter.h"

VarnokApplication::VarnokApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VarnokApplication::notify(QObject *receiver, QEvent *event)
{
    return ErrorReporter::Guard(receiver, [&] { return QApplication::notify(receiver, event); });
}
