// Renders the program's SVG icon to a square PNG of the given size, for the
// icon themes that want bitmaps: varnok-render-icon SIZE IN.svg OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: varnok-render-icon SIZE IN.svg OUT.png\n");
        return 64;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (size <= 0 || !svg.isValid()) {
        std::fprintf(stderr, "varnok-render-icon: cannot read %s at size %s\n", argv[2], argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "varnok-render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
