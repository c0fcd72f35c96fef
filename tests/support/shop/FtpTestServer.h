#pragma once
// An FTP server on 127.0.0.1 with one user whose login folder is a temp
// folder: vsftpd (expands wildcards, explicit TLS with a self-signed
// certificate) or pyftpdlib (answers 550 to wildcards).
#include "TestServerProcess.h"
#include "sync/remote/FtpSettings.h"

#include <QTemporaryDir>

#include <memory>

class FtpTestServer
{
public:
    enum class Kind { Vsftpd, Pyftpdlib };

    explicit FtpTestServer(Kind kind);
    ~FtpTestServer();

    bool start(QString *error);
    void stop();

    Kind kind() const { return m_kind; }
    bool supportsTls() const { return m_kind == Kind::Vsftpd; }
    // The user's login folder on disk.
    QString folder() const;
    FtpSettings settings() const;

    static inline const QString VsftpdUser = QStringLiteral("varnokftp");

private:
    bool startVsftpd(QString *error);
    bool startPyftpdlib(QString *error);

    Kind m_kind;
    std::unique_ptr<QTemporaryDir> m_dir;
    TestServerProcess m_process;
    int m_port = 0;
    QString m_user;
    QString m_password;
};
