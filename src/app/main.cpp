// The program: the data module first, then the main window and the windows
// that live as long as it, all translated, then the event loop.
#include "app/DesktopUrlOpener.h"
#include "app/DiagWindowSink.h"
#include "app/MainWindow.h"
#include "app/QtUserDialogs.h"
#include "app/TermSignals.h"
#include "app/VarnokApplication.h"
#include "browse/KeywordWindow.h"
#include "catalogue/DataModule.h"
#include "core/Seams.h"
#include "core/SecretStore.h"
#include "reports/ui/SqlExtensionWindow.h"
#include "widgets/Translation.h"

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
    DesktopUrlOpener urls;
    setUserDialogs(&dialogs);
    setUrlOpener(&urls);
    setEventPump(&pump);
    setDiagSink(&diag);

    // Passwords in the desktop's keyring where one answers.
    InstallDesktopSecretStore();

    // Reads the settings and brings the catalogue up to date, or ends the program.
    TArc arc;
    arc.Create();

    int code = 0;
    {
        TFMain main(arc);
        TFSQLExtension sqlExtension(arc, &main);
        main.AttachSqlExtension(&sqlExtension);
        TFParole parole(arc, &main);
        main.AttachKeywordWindow(&parole);
        TermSignals term(&main);

        WindowTranslator translator(QStringLiteral("EN"));

        // Also the size of a maximised window where no window manager maximises it.
        main.setGeometry(main.screen()->availableGeometry());
        main.showMaximized();
        code = app.exec();
    }
    setDiagSink(nullptr);
    setUserDialogs(nullptr);
    setEventPump(nullptr);
    setUrlOpener(nullptr);
    return code;
}
