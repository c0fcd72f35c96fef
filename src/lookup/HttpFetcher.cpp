/*
 * Does one GET with libcurl per call. It checks the address and honours a cancel flag, then waits
 * its turn for the host on HostPacer. The body streams into the answer under a byte ceiling, and
 * the libcurl code and HTTP status finally become ok or one Italian phrase. Each call uses its own
 * easy handle, while global init runs once per process.
 */
#include "lookup/HttpFetcher.h"

#include "lookup/HostPacer.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// The write target for libcurl: the answer's body, the byte ceiling, and whether the ceiling was
// hit.
struct Sink
{
    QByteArray *body;
    qint64 max;
    bool tooLarge = false;
};

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    auto *sink = static_cast<Sink *>(target);
    const qint64 n = qint64(size * count);
    // The check comes before appending, so the body never exceeds max. With max 4 MiB already
    // held, even a 1-byte chunk stops the transfer and nothing is added.
    if (sink->body->size() + n > sink->max) {
        // Returning less than given makes libcurl stop the transfer.
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, qsizetype(n));
    return size * count;
}

int checkCancel(void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Non-zero makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

// 404 and 429 get phrases of their own. Other codes from 500 up are server errors; everything else
// is an unexpected answer with its number.
QString statusText(long status)
{
    switch (status) {
    case 404:
        return QStringLiteral("indirizzo non trovato sul server (HTTP 404)");
    case 429:
        return QStringLiteral("il server rifiuta troppe richieste ravvicinate (HTTP 429), riprovare più tardi");
    default:
        break;
    }
    if (status >= 500)
        return QStringLiteral("errore del server (HTTP %1)").arg(status);
    return QStringLiteral("risposta inattesa del server (HTTP %1)").arg(status);
}

} // namespace

QByteArray HttpFetcher::userAgent()
{
    // VARNOK_FILE_VERSION must be a string literal, since it is joined to the text at compile
    // time.
    return QByteArrayLiteral("Varnok/" VARNOK_FILE_VERSION " (catalogo di libri)");
}

HttpAnswer HttpFetcher::get(const QUrl &url) const
{
    static std::once_flag once;
    // call_once guards curl_global_init against two threads making their first request at the same
    // time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpAnswer answer;
    const QString scheme = url.scheme().toLower();
    // Only http and https addresses with a host pass. Anything else fails before any pacing or
    // network use.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        answer.error = QStringLiteral("indirizzo non valido: %1").arg(url.toDisplayString());
        return answer;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        answer.error = QStringLiteral("impossibile preparare la richiesta");
        return answer;
    }
    // A cancel already set skips both the pacing wait and the transfer.
    if (m_limits.cancel && m_limits.cancel->load()) {
        curl_easy_cleanup(curl);
        answer.cancelled = true;
        answer.error = QStringLiteral("richiesta interrotta");
        return answer;
    }
    // Pacing comes after the checks, so rejected addresses never use up a host's slot.
    HostPacer::wait(url.host());
    const QByteArray address = url.toEncoded();
    const QByteArray agent = userAgent();
    char errorText[CURL_ERROR_SIZE] = {0};
    Sink sink{&answer.body, m_limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // The first request and every redirect are limited to http and https, so a redirect cannot
    // switch scheme. At most 5 redirects are followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // NOSIGNAL stops libcurl from using signals for timeouts, which matters when requests run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_limits.totalTimeoutMs));
    // A size announced by the server above the ceiling is refused up front. Bodies with no size or
    // a wrong one are caught by the sink.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBytes));
    // An empty string asks for every encoding libcurl supports, and libcurl decodes the body
    // itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (m_limits.cancel) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(m_limits.cancel));
        // The progress callback runs only with NOPROGRESS off. libcurl calls it regularly during
        // the transfer, and that is where a cancel takes effect.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode rc = curl_easy_perform(curl);
    // The status is read even on failure; it stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        answer.contentType = QByteArray(type).toLower();
    curl_easy_cleanup(curl);

    // The ceiling in whole megabytes for the message: 4 MiB gives "4".
    const QString megabytes = QString::number(double(m_limits.maxBytes) / (1024 * 1024), 'f', 0);
    // The checks run in order: cancel, size, timeout, connection, any other libcurl error, then
    // HTTP status. Only a clean transfer with a 2xx status is ok. Partial bodies are cleared on
    // cancel, size and timeout.
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        answer.body.clear();
        answer.cancelled = true;
        answer.error = QStringLiteral("richiesta interrotta");
    } else if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        answer.body.clear();
        answer.error = QStringLiteral("risposta troppo grande (oltre %1 MB), scartata").arg(megabytes);
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        answer.body.clear();
        // A totalTimeoutMs of 20000 prints as "20 secondi".
        answer.error = QStringLiteral("nessuna risposta entro %1 secondi").arg(m_limits.totalTimeoutMs / 1000.0);
    } else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST) {
        answer.error = QStringLiteral("server non raggiungibile (%1)").arg(url.host());
    } else if (rc != CURLE_OK) {
        answer.error =
            QStringLiteral("richiesta non riuscita: %1")
                .arg(errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(rc)));
    } else if (answer.status < 200 || answer.status > 299) {
        answer.error = statusText(answer.status);
    } else {
        answer.ok = true;
    }
    return answer;
}
