// varnok-cli: runs the program's engines from the command line (cron, scripts).
#include "cli/CliCommands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return cli::run(app.arguments().mid(1));
}
