#pragma once
// The pieces of a band report: texts placed in millimetres inside bands.
#include <QFont>
#include <QString>
#include <functional>
#include <vector>

namespace report {

class Canvas;

struct TextBox
{
    double left = 0, top = 0, width = 0, height = 0; // mm inside the band
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    // The band grows to show every line; otherwise the lines that fit the box.
    bool stretch = false;
    // A number: never broken or cut, on one line in a font made smaller
    // until the whole text fits the box's width.
    bool fit = false;
    std::function<QString()> text;
};

struct Band
{
    double height = 0; // mm, before growing
    bool enabled = true;
    bool lineAbove = false, lineBelow = false;
    std::vector<TextBox> texts;
    // Runs before the band is laid out for a row.
    std::function<void()> beforePrint;
    // Content that flows over pages (a printable grid): draws what fits in
    // ROOM (device pixels), sets DONE when nothing is left, returns the height used.
    std::function<double(Canvas &, const QRectF &room, bool &done)> flow;

    TextBox &add(double left, double width, const QFont &font, Qt::Alignment alignment, std::function<QString()> text,
                 bool stretch = false)
    {
        texts.push_back({left, 0, width, height, font, alignment, stretch, false, std::move(text)});
        return texts.back();
    }
};

// A font of FAMILY in POINTS, bold when asked.
QFont reportFont(const QString &family, double points, bool bold = false);

} // namespace report
