#pragma once
// The FTP traffic log "ftp.log": every command sent and reply received, one
// line each, appended. The password of the login never reaches the file.
#include <QFile>
#include <QString>

class FtpTrafficLog
{
public:
    static inline const QString FileName = QStringLiteral("ftp.log");

    // An empty folder means no log.
    void open(const QString &folder);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.fileName(); }

    void sent(const QString &command);
    void received(const QString &reply);
    void status(const QString &text);

    // "PASS secret" -> "PASS ***".
    static QString masked(const QString &command);

private:
    void write(const char *direction, const QString &text);

    QFile m_file;
};
