// varnok-mkcatalogue [--revision N] --schema-dir DIR FILE
// Builds a catalogue from the schema scripts (the template at build time).
#include "CatalogueBuilder.h"
#include "catalogue/fb/FbError.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Defaults to the VARNOK_SCHEMA_DIR build setting; --schema-dir overrides it.
    QString schemaDir = QStringLiteral(VARNOK_SCHEMA_DIR);
    int revision = 25;
    QString file;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--schema-dir") && !args.isEmpty())
            schemaDir = args.takeFirst();
        else if (a == QLatin1String("--revision") && !args.isEmpty())
            revision = args.takeFirst().toInt();
        else
            file = a;
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: varnok-mkcatalogue [--revision N] [--schema-dir DIR] FILE\n");
        return 2;
    }
    // Refusing an existing file means the removal after a failure only deletes what this run
    // created.
    if (QFile::exists(file)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(file));
        return 2;
    }
    try {
        catalogue_builder::build(schemaDir, file, revision);
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        QFile::remove(file);
        return 1;
    }
    return 0;
}
