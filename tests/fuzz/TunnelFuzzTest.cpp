// Damaged requests to the shop tunnel (the real script under php -S): every
// answer is the tunnel's own JSON, a refusal says so, and nothing inside the
// script breaks.
#include "Mutator.h"
#include "support/shop/ShopTestServers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

// This is a libcurl write callback: it appends each chunk to the QByteArray passed as WRITEDATA
// and reports every byte as taken, since returning fewer would make curl stop the transfer with an
// error.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

TEST(TunnelFuzz, DamagedRequestsGetTheTunnelsOwnAnswer)
{
    // Without a shop database or a running tunnel server, the test is skipped with the reason the
    // helpers give.
    const ShopConnectionSettings *db = shoptest::shopDatabase();
    TunnelTestServer *tunnel = db ? shoptest::tunnel(*db) : nullptr;
    if (!tunnel)
        GTEST_SKIP() << shoptest::skipReason().toStdString();
    // These are three well-formed requests, one per mode; each round sends a damaged body that the
    // mutator makes from them.
    const QList<QByteArray> samples = {
        R"({"version":1,"mode":"ping"})",
        R"({"version":1,"mode":"batch","transaction":true,"statements":["SELECT 1","SELECT 'a;b', NULL"]})",
        R"({"version":1,"mode":"script","script":"SELECT 1; SELECT 2;"})",
    };
    const QByteArray url = tunnel->url().toUtf8();
    // The credentials are user:password in the form CURLOPT_USERPWD takes for HTTP authentication.
    const QByteArray login = (TunnelTestServer::User + QLatin1Char(':') + tunnel->password()).toUtf8();
    Mutator m(7);
    // Each request is a round trip through PHP: fewer than the readers in memory.
    const int count = std::max(1, Mutator::iterations() / 3);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        const QByteArray body = m.next(samples);
        QByteArray answer;
        long status = 0;
        // Each round has a handle and header list of its own, so no connection state or option
        // carries over between damaged requests.
        CURL *curl = curl_easy_init();
        curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        // The size is set explicitly so a body with zero bytes in it is sent whole; without it
        // libcurl measures the data as a C string and stops at the first zero.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(curl, CURLOPT_USERPWD, login.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // A request that hangs fails as a curl error after 30 seconds instead of holding the test.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // The handle and headers are released before any assertion, so a failing ASSERT below does
        // not leave them behind.
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);

        ASSERT_EQ(rc, CURLE_OK);
        // Only success, a bad request or a body-too-large answer are accepted; anything else, such
        // as a 500 from a PHP error, fails and shows the start of the answer.
        EXPECT_TRUE(status == 200 || status == 400 || status == 413) << status << " " << answer.left(300).constData();
        QJsonParseError error;
        // An answer that is not a JSON object gives an empty object here, so the isBool check
        // below also fails for it.
        const QJsonObject json = QJsonDocument::fromJson(answer, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << answer.left(300).constData();
        EXPECT_TRUE(json.value("ok").isBool()) << answer.left(300).constData();
        // A refusal, shown either by the status or by ok=false, must carry a non-empty error text.
        if (status != 200 || !json.value("ok").toBool()) {
            EXPECT_FALSE(json.value("error").toString().isEmpty()) << answer.left(300).constData();
        }
        if (HasFailure())
            break;
    }
}

} // namespace
