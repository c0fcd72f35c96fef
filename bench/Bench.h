#pragma once
// The benchmark program's registry: each benchmark prints its figures as
// {"name": ..., "value": ..., "unit": ...} lines.
#include <QMap>
#include <QString>
#include <functional>

namespace bench {

struct Options
{
    QString database; // a location text: path, :path or server:path
    QMap<QString, QString> extra;
};

using Runner = std::function<int(const Options &)>;

// Registers NAME; call from a static initialiser in the benchmark's file.
bool add(const QString &name, Runner run);
// Prints one figure.
void report(const QString &name, double value, const QString &unit);
// Splits a location text into server and path.
void splitLocation(const QString &location, QString &server, QString &path);
// Prepares, opens and fetches LIMIT rows of SQL (all when negative) on an attachment of
// its own; seconds. A "Modo" parameter gets 0.
double timeStatement(const QString &server, const QString &path, const QString &sql, int limit, long &rows);
// The browse list through the data module (DataBrowseBench.cpp).
bool dataBrowse(const QString &location);

} // namespace bench
