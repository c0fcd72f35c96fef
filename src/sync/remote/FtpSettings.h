#pragma once
// How to reach the shop's FTP server; filled from the preferences
// (FTPServer, FTPUsername, FTPPassword, FTPPassivo, FTPSSL).
#include <QString>

struct FtpSettings
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = true;
    // Explicit FTP over TLS (AUTH TLS) for the login and every transfer.
    bool useTls = false;
    // Off only for test servers with a self-signed certificate.
    bool verifyTls = true;
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 30000;
    // Folder of the traffic log "ftp.log"; empty for none.
    QString logFolder;
};
