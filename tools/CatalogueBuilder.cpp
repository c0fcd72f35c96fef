/*
 * Reads every .sql file in the schema directory in name order and, for a revision below 25,
 * rewrites the first and fourth scripts into the older LIBRI shape. It then creates the database
 * file and runs all the scripts in one transaction, so commit is reached only if every script
 * succeeds. readFile and replaceOnce turn an unreadable file or absent text into fb::Error, so a
 * schema change that breaks a rewrite stops the build rather than yielding a half-converted file.
 */
#include "CatalogueBuilder.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbTransaction.h"

#include <QDir>
#include <QFile>

namespace catalogue_builder {

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("Cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Replaces only the first match, and throws when there is none instead of leaving the text
// unchanged.
void replaceOnce(QString &text, const QString &from, const QString &to)
{
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        throw fb::Error(QStringLiteral("Schema text not found: %1").arg(from));
    text.replace(at, from.size(), to);
}

} // namespace

void build(const QString &schemaDir, const QString &file, int revision)
{
    const QDir dir(schemaDir);
    QStringList scripts;
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << readFile(dir.filePath(name));
    // The rewrite below edits scripts[0] and scripts[3] by position in the name-sorted list, so at
    // least four scripts must be present.
    if (scripts.size() < 4)
        throw fb::Error(QStringLiteral("Schema scripts missing in %1").arg(schemaDir));

    if (revision < 25) {
        // The older shape of LIBRI, before revisions 19, 20 and 25.
        QString &tables = scripts[0];
        replaceOnce(tables, QStringLiteral("DURATA DOUBLE PRECISION,"), QStringLiteral("DURATA INTEGER,"));
        replaceOnce(tables, QStringLiteral("TESTO BLOB,"), QStringLiteral("TESTO VARCHAR(4000),"));
        replaceOnce(tables, QStringLiteral("  DATAMOD DATE,\n"), QString());
        QString &rows = scripts[3];
        // The revision becomes the fourth value, so revision 18 gives VALUES (1, 1, 1, 18, 40).
        replaceOnce(rows, QStringLiteral("VALUES (1, 1, 2, 25, 63)"),
                    QStringLiteral("VALUES (1, 1, 1, %1, 40)").arg(revision));
    }

    fb::Connection conn;
    conn.create(QString(), file, {QStringLiteral("SYSDBA"), QString()});
    {
        fb::Transaction tr(conn);
        for (const QString &script : scripts)
            fb::Script::run(tr, script);
        tr.commit();
    }
    conn.detach();
}

} // namespace catalogue_builder
