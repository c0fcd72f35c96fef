// What the tunnel script refuses, and how the client treats an unsafe URL.
#include "support/shop/ShopTestServers.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/TunnelShopConnection.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>

namespace {

// status stays 0 when no HTTP answer came back, because libcurl reports response code 0 in that
// case.
struct HttpAnswer
{
    long status = 0;
    QByteArray body;
};

// This is the libcurl write callback. It appends each chunk to the QByteArray passed as user data
// and returns the full byte count. Returning less would make curl abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Sends one request with any method and content type and returns the status and body. Transport
// errors are not raised; they show only as status 0.
HttpAnswer request(const QString &url, const char *method, const QByteArray &body, const QString &userPassword,
                   const char *contentType = "application/json")
{
    HttpAnswer answer;
    CURL *curl = curl_easy_init();
    const QByteArray typeHeader = QByteArray("Content-Type: ") + contentType;
    curl_slist *headers = curl_slist_append(nullptr, typeHeader.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const QByteArray u = url.toUtf8();
    const QByteArray credentials = userPassword.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // A null body sends no payload at all, which the GET case relies on. An empty but non-null
    // body would still send a zero-length post.
    if (!body.isNull()) {
        // libcurl does not copy POSTFIELDS, so body must stay alive until perform returns. The
        // explicit size keeps curl from measuring the data with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    // Empty credentials send no authentication at all, which is the "no credentials" case.
    if (!userPassword.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    // The header list is freed only after cleanup, because the handle uses it until then.
    curl_slist_free_all(headers);
    return answer;
}

// Skips the test, with shoptest's reason, when no shop database or tunnel test server is
// available.
class TunnelRefusal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ShopConnectionSettings *db = shoptest::shopDatabase();
        if (!db)
            GTEST_SKIP() << shoptest::skipReason().toStdString();
        tunnel = shoptest::tunnel(*db);
        if (!tunnel)
            GTEST_SKIP() << shoptest::skipReason().toStdString();
    }
    TunnelTestServer *tunnel = nullptr;
};

} // namespace

// Each refused request must return its expected status and a JSON body with ok false and a
// non-empty error. The oversized body wraps TunnelMaxRequest bytes in JSON, so it is larger than
// the limit.
TEST_F(TunnelRefusal, RefusesWhatItMustNotRun)
{
    const QString good = TunnelTestServer::User + QLatin1Char(':') + tunnel->password();
    const QByteArray select = R"({"version":1,"mode":"batch","statements":["SELECT 1"]})";
    const struct
    {
        const char *what;
        const char *method;
        QByteArray body;
        QString credentials;
        long status;
        const char *contentType = "application/json";
    } cases[] = {
        {"no credentials", "POST", select, QString(), 401},
        {"wrong password", "POST", select, TunnelTestServer::User + QStringLiteral(":") + tunnel->password() + "x", 401},
        {"wrong user", "POST", select, QStringLiteral("admin:") + tunnel->password(), 401},
        {"empty password", "POST", select, TunnelTestServer::User + QStringLiteral(":"), 401},
        {"GET", "GET", QByteArray(), good, 405},
        {"PUT", "PUT", select, good, 405},
        {"oversized", "POST", QByteArray(R"({"version":1,"mode":"script","script":")") + QByteArray(shoptest::TunnelMaxRequest, 'x') + "\"}", good, 413},
        {"not JSON", "POST", QByteArray("SELECT 1"), good, 400},
        {"unknown mode", "POST", QByteArray(R"({"version":1,"mode":"shell"})"), good, 400},
        {"plain text", "POST", select, good, 415, "text/plain"},
        {"form", "POST", select, good, 415, "application/x-www-form-urlencoded"},
    };
    for (const auto &c : cases) {
        const HttpAnswer a = request(tunnel->url(), c.method, c.body, c.credentials, c.contentType);
        EXPECT_EQ(a.status, c.status) << c.what;
        const QJsonObject json = QJsonDocument::fromJson(a.body).object();
        // toBool(true) treats a missing or non-boolean ok as true, so the check fails unless the
        // body says false outright.
        EXPECT_FALSE(json.value("ok").toBool(true)) << c.what;
        EXPECT_FALSE(json.value("error").toString().isEmpty()) << c.what;
        // Nothing about the host: no paths, no PHP internals.
        EXPECT_FALSE(a.body.contains("/tmp") || a.body.contains(".php") || a.body.contains("Stack")) << c.what << a.body.constData();
    }
    // A charset parameter after the JSON type is still accepted, so only the media type itself is
    // checked.
    EXPECT_EQ(request(tunnel->url(), "POST", select, good, "application/json; charset=utf-8").status, 200);
}

// Opening over the tunnel turns the 401 answer into a ShopError with code 401 and the tunnel's own
// text, and the connection stays closed.
TEST_F(TunnelRefusal, WrongPasswordFailsOpenWithTheTunnelText)
{
    ShopConnectionSettings s = tunnel->settings();
    s.tunnelPassword += QStringLiteral("x");
    TunnelShopConnection conn(s);
    try {
        conn.open();
        FAIL() << "opened";
    } catch (const ShopError &e) {
        EXPECT_EQ(e.code(), 401);
        EXPECT_EQ(e.text(), QStringLiteral("Autenticazione non riuscita"));
    }
    EXPECT_FALSE(conn.isOpen());
}

// isInsecureUrl flags plain http unless the host is loopback, given by name or address; the scheme
// is matched in any case. A host name that only begins with "127" is still insecure.
TEST(TunnelUrl, PlainHttpToAnotherHostIsInsecure)
{
    const struct
    {
        const char *url;
        bool insecure;
    } cases[] = {
        {"http://shop.example/tunnel.php", true},
        {"HTTP://192.168.1.5/tunnel.php", true},
        {"http://127.0.0.1:8080/tunnel.php", false},
        {"http://localhost/tunnel.php", false},
        {"http://[::1]/tunnel.php", false},
        {"https://shop.example/tunnel.php", false},
        {"http://127.example/tunnel.php", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TunnelShopConnection::isInsecureUrl(QString::fromLatin1(c.url)), c.insecure) << c.url;
}

// A host under the reserved .invalid domain cannot be reached, so open throws. The log still gets
// exactly one line, and it names both the scheme and the host. The short timeout keeps the failure
// quick.
TEST(TunnelUrl, OpeningAnInsecureUrlWarnsInTheLog)
{
    ShopConnectionSettings s;
    s.useTunnel = true;
    s.tunnelUrl = QStringLiteral("http://tunnel.invalid/tunnel.php");
    s.connectTimeoutSec = 2;
    TunnelShopConnection conn(s);
    QStringList lines;
    conn.setLog([&](const QString &line) { lines.append(line); });
    EXPECT_THROW(conn.open(), ShopError);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("tunnel.invalid")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("http://")));
}
