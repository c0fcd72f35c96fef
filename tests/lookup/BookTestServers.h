#pragma once
// The book sources on 127.0.0.1 for the tests: book_server.py answering from
// the recorded files of fixtures/, and yaz-ztest for Z39.50. Each started
// once per test program and stopped at its end.
#include "support/shop/TestServerProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class BookTestServer
{
public:
    // The running server (started on first use); null with ERROR when it could not start.
    static BookTestServer *instance(QString *error);

    // http://127.0.0.1:PORT/MODE (see book_server.py for the modes).
    QString url(const QString &mode = QStringLiteral("ok")) const;
    int port() const { return m_port; }
    // The request lines logged since the last clearLog().
    QStringList requests() const;
    void clearLog();

    static QString fixtures();

private:
    TestServerProcess m_process;
    QTemporaryDir m_dir;
    int m_port = 0;
};

class ZTestServer
{
public:
    static ZTestServer *instance(QString *error);
    // host:port/DATABASE ("Default" is the database yaz-ztest serves).
    QString address(const QString &database = QStringLiteral("Default")) const;
    QString log() const;

private:
    TestServerProcess m_process;
    QTemporaryDir m_dir;
    int m_port = 0;
};
