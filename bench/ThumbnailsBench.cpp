// varnok-bench thumbnails --database FILE: the image page's reading work for
// large pictures (4000 x 3000 JPEG): the strip of an item with ten pictures,
// and stepping through 100 items with a cover, beside QImageReader decoding
// the same files at full size in the same run. The rows it adds are removed.
#include "Bench.h"

#include "catalogue/CoverImages.h"
#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "images/engine/ImageFiles.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Pictures = 10;
constexpr int Steps = 100;
const QSize Thumb(190, 260);
const QSize Cover(400, 400);

// A photo-like picture: gradients under noise, so JPEG has real work to do.
QImage photo(int seed)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 180, 220));
    g.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 200, 60));
    p.fillRect(img.rect(), g);
    p.end();
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(32)) - 16;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// What the image page reads for the current item: the rows, then each file
// once at the size of its largest view (a front cover also feeds the cover
// view), spread over the cores. Returns the pictures read.
int readPage(TArc &arc)
{
    QHash<QString, QSize> boxes;
    for (const CoverImages::Row &r : CoverImages(arc).Rows()) {
        const QString file = ResolveCoverPath(r.path);
        if (!file.isEmpty())
            boxes[file] = boxes.value(file).expandedTo(r.kind == CoverImages::FrontCover ? Cover : Thumb);
    }
    QList<ImageFiles::FittingRead> requests;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        requests.append({it.key(), it.value(), {}, {}});
    int decoded = 0;
    for (const ImageFiles::FittingRead &r : ImageFiles::LoadFittingAll(requests))
        decoded += !r.image.isNull();
    return decoded;
}

void exec(TArc &arc, const QString &sql)
{
    fb::Statement(arc.TransFB, sql).execute();
}

int thumbnails(const bench::Options &opt)
{
    QTemporaryDir folder;
    const QString covers = folder.path() + QLatin1Char('/');
    QStringList names;
    for (int i = 0; i < Pictures; ++i) {
        names << QStringLiteral("foto%1.jpg").arg(i);
        if (!ImageFiles::Save(photo(i), covers + names.last())) {
            std::fprintf(stderr, "thumbnails: cannot write %s\n", qPrintable(covers + names.last()));
            return 1;
        }
    }
    int firstId = 0;
    try {
        TArc arc; // reads the settings: ours go in afterwards
        prefs().CopertinePathAbs = covers;
        prefs().RequestedDatabase =
            opt.database.contains(QLatin1Char(':')) ? opt.database : QLatin1Char(':') + opt.database;
        arc.OpenCatalogue(false, false);
        arc.ReopenBrowse();
        fb::Statement gen(arc.TransFB, QStringLiteral("SELECT GEN_ID(IMMAGINI_ID_GEN, 0) FROM RDB$DATABASE"));
        gen.open();
        firstId = gen.fetch() ? gen.value(0).toInt() : 0;

        // Ten pictures for the first item, a cover for each of the next 100.
        QList<int> items;
        arc.Varnok.First();
        for (int i = 0; i <= Steps && !arc.Varnok.Eof(); ++i, arc.Varnok.Next())
            items << arc.Varnok.FieldByName(QStringLiteral("ID")).AsInteger();
        if (items.size() < Steps + 1) {
            std::fprintf(stderr, "thumbnails: the catalogue needs %d items\n", Steps + 1);
            return 1;
        }
        for (int i = 0; i < Pictures; ++i)
            exec(arc, QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO, MODIFICATO) VALUES "
                                     "(GEN_ID(IMMAGINI_ID_GEN, 1), %1, '%2', %3, 0)")
                          .arg(items.first())
                          .arg(names.at(i))
                          .arg(i == 0 ? 0 : 1));
        for (int i = 1; i <= Steps; ++i)
            exec(arc, QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO, MODIFICATO) VALUES "
                                     "(GEN_ID(IMMAGINI_ID_GEN, 1), %1, '%2', 0, 0)")
                          .arg(items.at(i))
                          .arg(names.at(i % Pictures)));
        arc.TransFB.commitRetaining();

        // Full-size decoding of the same files: the reference.
        QElapsedTimer t;
        t.start();
        for (const QString &n : names)
            QImageReader(covers + n).read();
        const double fullSize = t.nsecsElapsed() / 1e9;

        arc.Varnok.First();
        arc.TImmagini.Refresh();
        t.restart();
        const int strip = readPage(arc);
        const double stripTime = t.nsecsElapsed() / 1e9;

        t.restart();
        int stepped = 0;
        for (int i = 0; i < Steps; ++i) {
            arc.Varnok.Next();
            stepped += readPage(arc) > 0;
        }
        const double stepTime = t.nsecsElapsed() / 1e9;

        bench::report(QStringLiteral("thumbnails.strip10"), stripTime, QStringLiteral("s"));
        bench::report(QStringLiteral("thumbnails.strip10.fullsize_decode_reference"), fullSize, QStringLiteral("s"));
        bench::report(QStringLiteral("thumbnails.step.per_item"), stepTime / Steps, QStringLiteral("s"));
        bench::report(QStringLiteral("thumbnails.step.items_per_s"), Steps / stepTime, QStringLiteral("items/s"));
        bench::report(QStringLiteral("thumbnails.step.fullsize_decode_reference_per_item"), fullSize / Pictures,
                      QStringLiteral("s"));
        if (strip < Pictures || stepped != Steps)
            std::fprintf(stderr, "thumbnails: decoded %d of %d in the strip, %d of %d steps\n", strip, Pictures,
                         stepped, Steps);

        exec(arc, QStringLiteral("DELETE FROM IMMAGINI WHERE ID > %1").arg(firstId));
        arc.TransFB.commitRetaining();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "thumbnails: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

const bool registered = bench::add(QStringLiteral("thumbnails"), thumbnails);

} // namespace
