/*
 * Lists Qt Multimedia cameras by their description text and runs one camera at a time. Each frame
 * of the camera goes into a video sink, is converted to a QImage and is passed to OnFrame. Start()
 * first stops any previous camera, so the camera, session and sink always belong to the same run
 * and are destroyed together by Stop(), which the destructor also calls.
 */
#include "images/engine/QtVideoSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {

// Cameras are matched by description, so of two with the same description the first listed wins.
std::optional<QCameraDevice> deviceNamed(const QString &name)
{
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
        if (d.description() == name)
            return d;
    return std::nullopt;
}

} // namespace

QtVideoSource::QtVideoSource(QObject *parent) : QObject(parent) {}

QtVideoSource::~QtVideoSource()
{
    Stop();
}

QStringList QtVideoSource::Inputs()
{
    QStringList names;
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
        names << d.description();
    return names;
}

QList<VideoFormat> QtVideoSource::Formats(const QString &input)
{
    QList<VideoFormat> formats;
    if (const auto device = deviceNamed(input))
        for (const QCameraFormat &f : device->videoFormats())
            formats.append(VideoFormat{QVideoFrameFormat::pixelFormatToString(f.pixelFormat()), f.resolution().width(),
                                       f.resolution().height()});
    return formats;
}

bool QtVideoSource::Start(const QString &input, int formatIndex)
{
    Stop();
    const auto device = deviceNamed(input);
    if (!device)
        return false;
    m_camera = std::make_unique<QCamera>(*device);
    const QList<QCameraFormat> formats = device->videoFormats();
    // An index out of range, such as -1, leaves the camera's default format.
    if (formatIndex >= 0 && formatIndex < formats.size())
        m_camera->setCameraFormat(formats.at(formatIndex));
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Invalid frames are dropped, and nothing is converted when OnFrame is empty.
        if (OnFrame && frame.isValid())
            OnFrame(frame.toImage());
    });
    m_camera->start();
    // Only a reported error counts as failure; a camera not yet active without an error is treated
    // as started.
    if (!m_camera->isActive() && m_camera->error() != QCamera::NoError) {
        Stop();
        return false;
    }
    return true;
}

void QtVideoSource::Stop()
{
    if (m_camera)
        m_camera->stop();
    // The session is released before the sink and camera it was given.
    m_session.reset();
    m_sink.reset();
    m_camera.reset();
}

bool QtVideoSource::Running() const
{
    return m_camera && m_camera->isActive();
}
