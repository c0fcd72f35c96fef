#pragma once
// A video input for tests: one camera with two formats whose "frames" are
// plain pictures of the chosen format's size, delivered on start.
#include "images/engine/VideoSource.h"

class FakeVideoSource : public VideoSource
{
public:
    QStringList Inputs() override { return present ? QStringList{QStringLiteral("Cam A")} : QStringList(); }
    QList<VideoFormat> Formats(const QString &input) override
    {
        if (input != QLatin1String("Cam A"))
            return {};
        return {{QStringLiteral("YUYV"), 64, 48}, {QStringLiteral("MJPG"), 128, 72}};
    }
    bool Start(const QString &input, int formatIndex) override
    {
        if (!present || input != QLatin1String("Cam A"))
            return false;
        ++starts;
        startedFormat = formatIndex;
        running = true;
        frame(Qt::blue);
        return true;
    }
    void Stop() override { running = false; }
    bool Running() const override { return running; }

    // A new frame of the running format.
    void frame(QColor c)
    {
        const QList<VideoFormat> f = Formats(QStringLiteral("Cam A"));
        const VideoFormat &fmt = f.value(startedFormat, f.first());
        QImage img(fmt.width, fmt.height, QImage::Format_RGB32);
        img.fill(c);
        frame(img);
    }
    // PICTURE as the next frame.
    void frame(const QImage &picture)
    {
        if (running && OnFrame)
            OnFrame(picture);
    }

    bool present = true;
    bool running = false;
    int starts = 0;
    int startedFormat = -1;
};
