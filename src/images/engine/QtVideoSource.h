#pragma once
// Video inputs through Qt Multimedia: a camera in a capture session whose
// video sink hands every frame on as a picture.
#include "images/engine/VideoSource.h"

#include <QObject>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QCameraDevice;

class QtVideoSource : public QObject, public VideoSource
{
    Q_OBJECT
public:
    explicit QtVideoSource(QObject *parent = nullptr);
    ~QtVideoSource() override;

    QStringList Inputs() override;
    QList<VideoFormat> Formats(const QString &input) override;
    bool Start(const QString &input, int formatIndex) override;
    void Stop() override;
    bool Running() const override;

private:
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
};
