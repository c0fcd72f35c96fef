#pragma once
// FTP client over libcurl for the shop's image folder. The control connection
// stays open between operations while connected. Transfers are binary; a
// stored file replaces the remote one. Remote paths are relative to the login
// folder unless they start with "/".
#include "sync/remote/FtpEntry.h"
#include "sync/remote/FtpSettings.h"
#include "sync/remote/FtpTrafficLog.h"

#include <QList>
#include <QString>

#include <functional>

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Disconnects first when connected.
    void setSettings(const FtpSettings &settings);
    const FtpSettings &settings() const { return m_settings; }

    // Connects and logs in; a TIMEOUTMS of 0 or less uses the settings' value.
    // Throws ShopError with the server's reply.
    void connectToHost(int timeoutMs = 0);
    void disconnect();
    bool isConnected() const { return m_connected; }

    // Detailed listing of PATTERN ("libri/*.jpg", "libri/", "*.jpg"): the
    // folder is listed and its names filtered here, since not every server
    // expands wildcards.
    QList<FtpEntry> list(const QString &pattern);
    void put(const QString &localPath, const QString &remotePath);
    void remove(const QString &remotePath);

    // Notifications: status texts, bytes moved by the running transfer, and
    // the connection opening (true) or closing (false).
    std::function<void(const QString &text)> onStatus;
    std::function<void(qint64 bytes)> onWork;
    std::function<void(bool connected)> onConnection;

    // The last reply line the server sent.
    QString lastReply() const { return m_lastReply; }

    // Internal: called from libcurl's callbacks.
    void traffic(int kind, const char *data, size_t size);
    void progress(qint64 bytes);

private:
    void *prepare(const QString &url);
    void perform(void *curl, const QString &what);
    // Runs one transfer to its end; a CURLcode.
    int run(void *curl);
    void release();
    QString urlFor(const QString &remotePath) const;
    void status(const QString &text);

    FtpSettings m_settings;
    FtpTrafficLog m_log;
    void *m_curl = nullptr;
    void *m_multi = nullptr;
    bool m_connected = false;
    QString m_lastReply;
    QString m_incoming;
    qint64 m_lastProgress = -1;
};
