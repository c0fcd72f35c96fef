#pragma once
// Video inputs (webcams, capture cards): live frames of one input in one of
// its formats. The acquisition window talks to them only through this.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct VideoFormat
{
    QString name; // the pixel format's name
    int width = 0;
    int height = 0;
    // "%s %dx%d"
    QString caption() const { return QStringLiteral("%1 %2x%3").arg(name).arg(width).arg(height); }
};

class VideoSource
{
public:
    virtual ~VideoSource() = default;
    // The names of the inputs present now.
    virtual QStringList Inputs() = 0;
    virtual QList<VideoFormat> Formats(const QString &input) = 0;
    // Starts live frames of INPUT; FORMATINDEX outside the format list keeps
    // the input's own format. False when the input cannot be started.
    virtual bool Start(const QString &input, int formatIndex) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // The driver's property dialogs ("Video &Input", ...) where the platform has them.
    virtual QStringList PropertyDialogs() const { return {}; }
    virtual void ShowPropertyDialog(const QString &name) { (void)name; }

    // Each new frame while running.
    std::function<void(const QImage &)> OnFrame;
};
