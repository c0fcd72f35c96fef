/*
 * Runs the shop's SQL through an HTTP tunnel: open() creates a libcurl handle and sends a ping,
 * and runBatch() and runScript() each wrap their input in a JSON request that post() sends. post()
 * adds the protocol version and sends one POST with Basic credentials. It turns transport
 * failures, malformed replies and server-reported errors into ShopError, and decodes each result's
 * columns and rows into ShopResult values through ShopValue. The curl handle is state shared by
 * every post() on the connection and is freed by close().
 */
#include "sync/remote/TunnelShopConnection.h"

#include "sync/remote/ShopError.h"
#include "sync/remote/ShopValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

// Sent as "version" in every request body.
constexpr int kProtocol = 1;

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    // Returning the full count tells libcurl every byte was taken; a smaller return makes it abort
    // the transfer.
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

QVariant decodeValue(const QJsonValue &value, ShopValue::Kind kind)
{
    // A JSON null, or a cell missing from a short row, becomes a null QVariant.
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isObject()) {
        // An object carries the raw bytes base64-encoded under "b64"; they then go through the
        // column kind like any other text value.
        const QByteArray raw = QByteArray::fromBase64(value.toObject().value(QLatin1String("b64")).toString().toLatin1());
        return ShopValue::fromText(kind, raw);
    }
    const QString text = value.toString();
    // A plain string in a binary column is itself base64.
    if (kind == ShopValue::Kind::Binary)
        return QByteArray::fromBase64(text.toLatin1());
    return ShopValue::fromText(kind, text.toUtf8());
}

ShopResult decodeResult(const QJsonObject &object)
{
    ShopResult result;
    QList<ShopValue::Kind> kinds;
    const QJsonArray columns = object.value(QLatin1String("columns")).toArray();
    for (const QJsonValue &c : columns) {
        const QJsonObject column = c.toObject();
        result.columns.append(column.value(QLatin1String("name")).toString());
        kinds.append(ShopValue::kindFromName(column.value(QLatin1String("type")).toString()));
    }
    const QJsonArray rows = object.value(QLatin1String("rows")).toArray();
    result.rows.reserve(rows.size());
    for (const QJsonValue &r : rows) {
        const QJsonArray row = r.toArray();
        QVariantList values;
        values.reserve(kinds.size());
        // The column list sets the width: each row gets one value per column, whatever the row's
        // own length.
        for (int i = 0; i < kinds.size(); ++i)
            values.append(decodeValue(row.at(i), kinds.at(i)));
        result.rows.append(values);
    }
    // Both counts arrive as strings; a missing or non-string field gives 0.
    result.affectedRows = object.value(QLatin1String("affected")).toString().toLongLong();
    result.insertId = object.value(QLatin1String("insert_id")).toString().toULongLong();
    return result;
}

} // namespace

TunnelShopConnection::TunnelShopConnection(const ShopConnectionSettings &settings)
    : m_settings(settings)
{
    static std::once_flag once;
    // libcurl's global setup runs once per process, however many connections are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TunnelShopConnection::~TunnelShopConnection()
{
    close();
}

bool TunnelShopConnection::isInsecureUrl(const QString &url)
{
    const QUrl u(url);
    // Any scheme other than http, https included, counts as not insecure.
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = u.host();
    // QUrl gives an IPv6 host without brackets, so "[::1]" compares as "::1".
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    if (host == QLatin1String("::1"))
        return false;
    // Only dotted 127.x.x.x hosts match; the octets are not range-checked.
    static const QRegularExpression loopback(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return !loopback.match(host).hasMatch();
}

void TunnelShopConnection::open()
{
    // Closing first lets open() be called again on an open connection and start from a fresh
    // handle.
    close();
    if (isInsecureUrl(m_settings.tunnelUrl))
        log(QStringLiteral("Attenzione: il tunnel %1 usa http:// senza cifratura; utente, password e "
                           "dati del negozio viaggiano in chiaro. Usare https://.")
                .arg(QUrl(m_settings.tunnelUrl).host()));
    m_curl = curl_easy_init();
    if (!m_curl)
        throw ShopError(QStringLiteral("Impossibile inizializzare il client HTTP"));
    // Set before the ping so the connection reads as open during it; a failed ping closes again
    // and the error goes on to the caller.
    m_open = true;
    try {
        post(QJsonObject{{QStringLiteral("mode"), QStringLiteral("ping")}});
    } catch (...) {
        close();
        throw;
    }
}

void TunnelShopConnection::close()
{
    resetTransaction();
    m_open = false;
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
}

QList<ShopResult> TunnelShopConnection::runBatch(const QStringList &statements, bool transaction)
{
    return post(QJsonObject{{QStringLiteral("mode"), QStringLiteral("batch")},
                            {QStringLiteral("transaction"), transaction},
                            {QStringLiteral("statements"), QJsonArray::fromStringList(statements)}});
}

QList<ShopResult> TunnelShopConnection::runScript(const QString &script)
{
    return post(QJsonObject{{QStringLiteral("mode"), QStringLiteral("script")},
                            {QStringLiteral("script"), script}});
}

QList<ShopResult> TunnelShopConnection::post(const QJsonObject &request)
{
    CURL *curl = static_cast<CURL *>(m_curl);
    QJsonObject body = request;
    body.insert(QStringLiteral("version"), kProtocol);
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QByteArray url = m_settings.tunnelUrl.toUtf8();
    const QByteArray user = m_settings.tunnelUser.toUtf8();
    const QByteArray password = m_settings.tunnelPassword.toUtf8();
    QByteArray response;
    char errorText[CURL_ERROR_SIZE] = {};

    // Clears every option left from the previous request before they are set again on the reused
    // handle.
    curl_easy_reset(curl);
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    // An empty Expect header stops libcurl waiting for a 100-continue answer before sending the
    // body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its body is not a JSON object with "ok", so it ends as an
    // invalid-reply error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_settings.connectTimeoutSec));
    // A batch may run long on the server; give up only when nothing moves.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The transfer fails once under 1 byte per second arrives for this many seconds; with a 30 s
    // command and 10 s connect timeout that is 30 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(m_settings.commandTimeoutSec, m_settings.connectTimeoutSec)));
    // With verifyTls off, neither the certificate chain nor the host name is checked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, m_settings.verifyTls ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, m_settings.verifyTls ? 2L : 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    countRoundTrip();
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Read before the checks so the HTTP status can go into the error for an unparseable reply.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    // errorText lives in this stack frame, so the handle must not keep pointing at it after post()
    // returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(rc));
        throw ShopError(QStringLiteral("Tunnel HTTP: %1").arg(detail), int(rc));
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(response, &parseError);
    const QJsonObject answer = doc.object();
    // A reply that is not a JSON object with an "ok" key is rejected, with the HTTP status as the
    // error code.
    if (parseError.error != QJsonParseError::NoError || !answer.contains(QLatin1String("ok")))
        throw ShopError(QStringLiteral("Risposta non valida dal tunnel (HTTP %1)").arg(status), int(status));
    if (!answer.value(QLatin1String("ok")).toBool()) {
        // The server's own error code wins over the HTTP status; "index" names the failing
        // statement, -1 when absent.
        const int code = answer.contains(QLatin1String("code")) ? answer.value(QLatin1String("code")).toInt()
                                                                : int(status);
        throw ShopError(answer.value(QLatin1String("error")).toString(), code,
                        answer.value(QLatin1String("index")).toInt(-1));
    }
    QList<ShopResult> results;
    for (const QJsonValue &r : answer.value(QLatin1String("results")).toArray())
        results.append(decodeResult(r.toObject()));
    return results;
}
