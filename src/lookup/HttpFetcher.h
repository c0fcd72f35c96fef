#pragma once
// One HTTP GET over libcurl for the book sources and the covers: time limits,
// a User-Agent naming the program, the per-host pacing and a ceiling on the
// answer's size. Failures come back as one Italian phrase, never thrown.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

struct HttpAnswer
{
    bool ok = false; // a 2xx answer read whole
    long status = 0; // HTTP status, 0 when none came
    QByteArray body;
    QByteArray contentType;
    QString error;          // why not ok, in Italian, without the source's name
    bool cancelled = false; // stopped by the caller while in flight
};

class HttpFetcher
{
public:
    struct Limits
    {
        int connectTimeoutMs = 8000;
        int totalTimeoutMs = 20000;
        qint64 maxBytes = 4 * 1024 * 1024;
        // When set, a request in flight stops (within about a second) once it turns true.
        const std::atomic<bool> *cancel = nullptr;
    };

    HttpFetcher() = default;
    explicit HttpFetcher(const Limits &limits) : m_limits(limits) {}

    HttpAnswer get(const QUrl &url) const;

    // "Varnok/<version> (+catalogo di libri)".
    static QByteArray userAgent();

private:
    Limits m_limits;
};
