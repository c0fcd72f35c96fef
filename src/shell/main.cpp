// The program: the data module first, then the main window and the windows
// that live as long as it, all translated, then the event loop.
#include "DiagWindowSink.h"
#include "QtUserDialogs.h"
#include "Seams.h"
#include "Translation.h"
#include "UArc.h"
#include "UMain.h"
#include "UParole.h"
#include "VarnokApplication.h"

#include <QApplication>
#include <QScreen>
#include <cstdlib>

int main(int argc, char **argv)
{
    VarnokApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnok"));

    QtUserDialogs dialogs;
    CoreEventPump pump;
    DiagWindowSink diag;
    setUserDialogs(&dialogs);
    setEventPump(&pump);
    setDiagSink(&diag);

    // Reads the settings and brings the catalogue up to date, or ends the program.
    TArc arc;
    arc.Create();

    int code = 0;
    {
        TFMain main(arc);
        TFParole parole(arc, &main);
        main.AttachKeywordWindow(&parole);

        for (QWidget *w : QApplication::topLevelWidgets())
            TranslateWindow(w, QStringLiteral("EN"));

        // Also the size of a maximised window where no window manager maximises it.
        main.setGeometry(main.screen()->availableGeometry());
        main.showMaximized();
        code = app.exec();
    }
    setDiagSink(nullptr);
    setUserDialogs(nullptr);
    setEventPump(nullptr);
    return code;
}
