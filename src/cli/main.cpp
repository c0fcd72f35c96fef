// varnok-cli: runs the program's engines from the command line (cron, scripts).
#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    // Drawing text needs the GUI application; it never opens a window.
    const bool draws = argc > 1 && cli::drawsPages(QString::fromLocal8Bit(argv[1]));
    if (draws && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<QCoreApplication> app(draws ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    return cli::run(app->arguments().mid(1));
}
