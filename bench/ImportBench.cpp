// The two imports through their engines, beside the same rows written with
// prepared statements in one transaction, in the same run:
//   varnok-bench import-csv [--lines N]        a generated file with two author columns
//   varnok-bench import-catalogue [--items N]  a generated catalogue copied whole
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "import/CatalogueCopier.h"
#include "import/TextImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Copies the empty catalogue kept beside the program into DIR under NAME and makes the copy owner
// read/write. The target path is returned without the copy's result being checked.
QString freshCatalogue(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/libriempty.fdb.private"), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// For example, 10,000 items taking 4 s through the engine and 2 s raw give 2,500 and 5,000 items/s
// and a ratio of 0.5. A time of zero gives infinity through floating-point division.
void reportRates(const QString &name, int items, double engineSecs, double rawSecs)
{
    const double engine = items / engineSecs, raw = items / rawSecs;
    bench::report(name + QStringLiteral(".items_per_s"), engine, QStringLiteral("items/s"));
    bench::report(name + QStringLiteral(".raw_items_per_s"), raw, QStringLiteral("items/s"));
    bench::report(name + QStringLiteral(".ratio"), engine / raw, QStringLiteral("x"));
}

// Runs FN on a data module opened on FILE; seconds.
template <typename Fn> double withArc(const QString &file, Fn fn)
{
    // The program folder is set before TArc is constructed, so the settings are looked for beside
    // the catalogue.
    AppPaths::setProgramFolder(QFileInfo(file).absolutePath());
    TArc arc; // reads the (absent) settings file first
    prefs().RequestedDatabase = QLatin1Char(':') + file;
    arc.OpenCatalogue(false, false);
    arc.FillCodedLists(false);
    if (!arc.TLibri.Active())
        throw DataError(QStringLiteral("cannot open %1").arg(file));
    // The timer starts after the catalogue is open and stops before the connection closes, so only
    // FN is counted.
    QElapsedTimer t;
    t.start();
    fn(arc);
    const double secs = t.nsecsElapsed() / 1e9;
    arc.CloseConnection();
    return secs;
}

int importCsv(const bench::Options &opt)
{
    const int lines = opt.extra.value(QStringLiteral("lines"), QStringLiteral("10000")).toInt();
    QTemporaryDir dir;
    // Line i=75 reads "Titolo del libro 75;1955;Autore 75;Traduttore 75" (1950 + 75 % 70). Authors
    // repeat every 2,000 lines and translators every 700, so later lines reuse existing names.
    QByteArray csv = "TITOLO;ANNO;Autore;Traduttore\n";
    for (int i = 0; i < lines; ++i)
        csv += "Titolo del libro " + QByteArray::number(i) + ";" + QByteArray::number(1950 + i % 70) + ";Autore " +
               QByteArray::number(i % 2000) + ";Traduttore " + QByteArray::number(i % 700) + "\n";
    const QString file = dir.filePath(QStringLiteral("libri.csv"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(csv);
    }
    try {
        int imported = 0;
        const double engine = withArc(freshCatalogue(dir, QStringLiteral("a.fdb")), [&](TArc &arc) {
            TextImporter t(arc);
            t.Load(file, QLatin1Char(';'));
            t.SetChoices({QStringLiteral("TITOLO"), QStringLiteral("ANNO"), QStringLiteral("_Autore"),
                          QStringLiteral("_Traduttore")});
            imported = t.Import(nullptr);
        });

        // The same rows, straight: items, authors found in a hash or inserted, links.
        fb::Connection conn;
        // Uses a separate fresh copy, so both sides start from the same empty catalogue.
        conn.attach(QString(), freshCatalogue(dir, QStringLiteral("b.fdb")), {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction tr(conn);
        QElapsedTimer t;
        t.start();
        // The three statements are prepared once, before the loop. Only ID, title and year vary;
        // the other item columns are constants.
        fb::Statement item(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, ANNO, TIPO, STATO, LETTO, ANTOLOGIA, "
                                              "LINGUA, MODIFICATO) VALUES (:ID, :T, :A, 0, 0, 0, 0, 1, 1)"));
        fb::Statement author(tr, QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES "
                                                "(GEN_ID(AUTORI_ID_GEN, 1), :N, 1) RETURNING ID"));
        fb::Statement link(tr, QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (:A, :L, :T)"));
        // Keyed by case-folded name, so names differing only in case share one AUTORI row. Authors
        // and translators share this hash.
        QHash<QString, int> authors;
        // mid(1) drops the header, and SkipEmptyParts drops the empty piece after the final
        // newline.
        const QStringList rows = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
        int id = 0;
        for (const QString &row : rows) {
            const QStringList v = row.split(QLatin1Char(';'));
            item.setParam(QStringLiteral("ID"), ++id);
            item.setParam(QStringLiteral("T"), v[0]);
            item.setParam(QStringLiteral("A"), v[1]);
            item.execute();
            // Column 2 is linked with TIPO 0 and column 3 with TIPO 2.
            for (int c = 2; c < 4; ++c) {
                int a = authors.value(v[c].toCaseFolded(), -1);
                if (a < 0) {
                    author.setParam(QStringLiteral("N"), v[c]);
                    author.execute();
                    // The generated ID is read back through RETURNING.
                    a = author.value(0).toInt();
                    authors.insert(v[c].toCaseFolded(), a);
                }
                link.setParam(QStringLiteral("A"), a);
                link.setParam(QStringLiteral("L"), id);
                link.setParam(QStringLiteral("T"), c == 2 ? 0 : 2);
                link.execute();
            }
        }
        // All rows are committed once, and the commit is inside the timed span.
        tr.commit();
        const double raw = t.nsecsElapsed() / 1e9;
        conn.detach();
        // The engine's imported count is used for both rates, so each rate is that count over its
        // side's time.
        reportRates(QStringLiteral("import.csv"), imported, engine, raw);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "import-csv: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

// Copies rows from one catalogue to another with statements prepared once.
class RawCopy
{
public:
    // Holds references only: both transactions must outlive the copier.
    RawCopy(fb::Transaction &src, fb::Transaction &dst) : m_src(src), m_dst(dst) {}
    // Every row of TABLE, or those whose WHERE (with :L) matches KEY.
    void table(const QString &table, const QString &where = {}, const QVariant &key = {})
    {
        // Reads are cached by their full SQL text and writes by table name. For example, the LIBRI
        // read with "WHERE ID = :L" is prepared on its first item and reused for every later ID.
        const QString readSql = QStringLiteral("SELECT * FROM %1 %2").arg(table, where);
        std::unique_ptr<fb::Statement> &read = m_reads[readSql];
        if (!read)
            read = std::make_unique<fb::Statement>(m_src, readSql);
        if (!where.isEmpty())
            read->setParam(QStringLiteral("L"), key);
        std::unique_ptr<fb::Statement> &write = m_writes[table];
        if (!write) {
            QStringList cols, params;
            // The insert's column list comes from the read's columns on first use, so the
            // destination table must have columns with the same names.
            for (const fb::Column &c : read->columns()) {
                cols << c.name;
                params << QLatin1Char(':') + c.name;
            }
            write = std::make_unique<fb::Statement>(m_dst, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                               .arg(table, cols.join(QLatin1Char(',')),
                                                                    params.join(QLatin1Char(','))));
        }
        read->open();
        while (read->fetch()) {
            for (int i = 0; i < read->columnCount(); ++i) {
                const fb::ColumnType type = read->column(i).type;
                const bool blob = type == fb::ColumnType::Blob || type == fb::ColumnType::TextBlob;
                // Non-null blob columns are copied as their content read from the source. Every
                // other column, nulls included, passes its fetched value.
                write->setParamAt(i, blob && !read->isNull(i) ? read->readBlob(i, read->blobId(i)) : read->value(i));
            }
            write->execute();
        }
    }

private:
    fb::Transaction &m_src, &m_dst;
    std::map<QString, std::unique_ptr<fb::Statement>> m_reads, m_writes;
};

int importCatalogue(const bench::Options &opt)
{
    const int items = opt.extra.value(QStringLiteral("items"), QStringLiteral("10000")).toInt();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sorgente.fdb"));
    // Generates the source catalogue without a profile; a non-zero exit ends the benchmark with 1.
    if (QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/varnok-gen"),
                          {QStringLiteral("--items"), QString::number(items), source}) != 0) {
        std::fprintf(stderr, "import-catalogue: varnok-gen failed\n");
        return 1;
    }
    try {
        int copied = 0;
        const double engine = withArc(freshCatalogue(dir, QStringLiteral("a.fdb")), [&](TArc &arc) {
            CatalogueCopier c(arc);
            c.OpenSource(source);
            copied = c.ImportFiltered(false);
        });

        fb::Connection in, out;
        in.attach(QString(), source, {QStringLiteral("SYSDBA"), QString()});
        out.attach(QString(), freshCatalogue(dir, QStringLiteral("b.fdb")), {QStringLiteral("SYSDBA"), QString()});
        // The source transaction is only read and is rolled back after timing; the destination is
        // committed inside the timed span.
        fb::Transaction src(in), dst(out);
        QElapsedTimer t;
        t.start();
        RawCopy copy(src, dst);
        // The tables without item keys are copied whole before any item rows.
        for (const char *table : {"EDITORI", "COLLANE", "CATEGORIE", "AUTORI", "PAROLE"})
            copy.table(QString::fromLatin1(table));
        // The IDs are gathered first, then each item is copied by ID, followed by its link and
        // detail rows.
        fb::Statement ids(src, QStringLiteral("SELECT ID FROM LIBRI ORDER BY ID"));
        ids.open();
        QList<int> keys;
        while (ids.fetch())
            keys << ids.value(0).toInt();
        for (int id : keys) {
            copy.table(QStringLiteral("LIBRI"), QStringLiteral("WHERE ID = :L"), id);
            for (const char *table : {"AUTORILIBRI", "PAROLELIBRI", "LINGUEEX", "LINGUESUBT", "IMMAGINI"})
                copy.table(QString::fromLatin1(table), QStringLiteral("WHERE LIBRO = :L"), id);
        }
        dst.commit();
        const double raw = t.nsecsElapsed() / 1e9;
        src.rollback();
        reportRates(QStringLiteral("import.catalogue"), copied, engine, raw);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "import-catalogue: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

// Both imports are registered from this one file.
const bool registeredCsv = bench::add(QStringLiteral("import-csv"), importCsv);
const bool registeredCatalogue = bench::add(QStringLiteral("import-catalogue"), importCatalogue);

} // namespace
