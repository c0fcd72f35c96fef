/*
 * Drives libcurl for the FTP client. Each operation builds a URL with urlFor, configures the
 * single reusable easy handle in prepare, and runs it through perform and run on a multi handle
 * that lasts beyond the operation. connectToHost must succeed before list, put or remove, which
 * each check m_connected. libcurl's callbacks feed traffic and progress: these log the control
 * dialogue, keep the last reply line for error texts and report the bytes moved. release frees
 * both handles, while disconnect also sends the notification and closes the log.
 */
#include "sync/remote/FtpClient.h"

#include "sync/remote/FtpListingParser.h"
#include "sync/remote/ShopError.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *client)
{
    // Only the command and reply lines are kept: the file's bytes are not.
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT)
        static_cast<FtpClient *>(client)->traffic(int(type), data, size);
    return 0;
}

// The longest wait between two turns of a transfer. libcurl 7.88 can move a
// passive transfer on to its data connection without arming a timer or a
// socket to wake it: it then sleeps out a whole poll (1 s with its own
// perform loop) before connecting. An active transfer likewise notices the
// server's connection late, a few milliseconds a file. Turning at least
// this often bounds both; a turn with nothing to do costs microseconds.
constexpr int kTurnMs = 1;

// Reports the larger of the two counters, since a transfer moves bytes in one direction only.
// Returning 0 lets the transfer continue.
int progressCallback(void *client, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    static_cast<FtpClient *>(client)->progress(qint64(dlnow > ulnow ? dlnow : ulnow));
    return 0;
}

// Returning less than SIZE*COUNT would make libcurl fail the transfer, so every byte is appended.
size_t appendData(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// A read error aborts the upload, and a return of 0 at end of file ends it normally.
size_t readFile(char *buffer, size_t size, size_t count, void *source)
{
    const qint64 n = static_cast<QFile *>(source)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// A CR or LF in a path would start a new FTP command.
void checkPath(const QString &path)
{
    // A NUL is refused too, because it would cut short the C string that libcurl receives.
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QChar(0)))
        throw ShopError(QStringLiteral("Percorso FTP non valido: %1").arg(path.simplified()));
}

// Keeps everything up to and including the last slash. Examples: "libri/a.jpg" gives "libri/",
// "/a.jpg" gives "/", and "a.jpg" gives an empty folder.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

FtpClient::FtpClient()
{
    static std::once_flag once;
    // Global libcurl setup runs once per process, before any easy handle is created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FtpClient::~FtpClient()
{
    disconnect();
}

void FtpClient::setSettings(const FtpSettings &settings)
{
    disconnect();
    m_settings = settings;
}

void FtpClient::status(const QString &text)
{
    m_log.status(text);
    if (onStatus)
        onStatus(text);
}

// Only received lines update m_lastReply. A reply may arrive split across callbacks, so text
// collects in m_incoming until a newline completes a line, and the last non-empty complete line
// wins.
void FtpClient::traffic(int kind, const char *data, size_t size)
{
    const QString text = QString::fromUtf8(data, qsizetype(size));
    switch (kind) {
    case CURLINFO_HEADER_OUT:
        m_log.sent(text);
        break;
    case CURLINFO_HEADER_IN: {
        m_log.received(text);
        m_incoming += text;
        qsizetype nl;
        while ((nl = m_incoming.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = m_incoming.left(nl).trimmed();
            m_incoming.remove(0, nl + 1);
            if (!line.isEmpty())
                m_lastReply = line;
        }
        break;
    }
    default:
        break;
    }
}

void FtpClient::progress(qint64 bytes)
{
    // libcurl calls the progress callback often with unchanged counts, so only changes reach
    // onWork.
    if (bytes == m_lastProgress)
        return;
    m_lastProgress = bytes;
    if (onWork)
        onWork(bytes);
}

QString FtpClient::urlFor(const QString &remotePath) const
{
    checkPath(remotePath);
    QString url = QStringLiteral("ftp://%1:%2/").arg(m_settings.host).arg(m_settings.port);
    QString path = remotePath;
    if (path.startsWith(QLatin1Char('/'))) {
        url += QStringLiteral("%2F");
        path.remove(0, 1);
    }
    // Each segment is encoded on its own, so slashes stay separators while spaces and other
    // reserved characters are percent-encoded.
    const QStringList parts = path.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString &p : parts)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(p)));
    return url + encoded.join(QLatin1Char('/'));
}

void *FtpClient::prepare(const QString &url)
{
    // The easy handle is created once and reused. curl_easy_reset then clears the previous
    // operation's options, such as UPLOAD, NOBODY or POSTQUOTE.
    if (!m_curl) {
        m_curl = curl_easy_init();
        if (!m_curl)
            throw ShopError(QStringLiteral("Impossibile inizializzare il client FTP"));
    }
    CURL *curl = static_cast<CURL *>(m_curl);
    curl_easy_reset(curl);
    const QByteArray u = url.toUtf8();
    // libcurl copies string options, so these local byte arrays may go out of scope after setup.
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeoutMs));
    // Example: a read timeout of 30000 ms gives 30 s, and anything under 1000 ms still gives 1 s.
    // A transfer slower than one byte per second for that long is aborted.
    const long readSeconds = qMax(1L, long(m_settings.readTimeoutMs / 1000));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, readSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, readSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(m_settings.readTimeoutMs));
    // A null FTPPORT keeps passive mode, while "-" asks for active mode on the default local
    // address. ACCEPTTIMEOUT bounds the wait for the server's connection in active mode.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, m_settings.passive ? nullptr : "-");
    if (m_settings.useTls) {
        // With TLS on, both the control and the data connections must be encrypted, and the login
        // asks for AUTH TLS.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, m_settings.verifyTls ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, m_settings.verifyTls ? 2L : 0L);
    }
    // VERBOSE must be on for the debug callback to receive the command and reply lines. NOPROGRESS
    // 0 turns the progress callback on.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    return curl;
}

// Adds the handle to the multi handle and alternates perform and poll until nothing is running,
// then reads this handle's result from its DONE message.
int FtpClient::run(void *handle)
{
    // One multi handle for the client's life: it holds the control
    // connection between operations.
    if (!m_multi) {
        m_multi = curl_multi_init();
        if (!m_multi)
            return CURLE_OUT_OF_MEMORY;
    }
    CURLM *multi = static_cast<CURLM *>(m_multi);
    CURL *curl = static_cast<CURL *>(handle);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (!running)
            break;
        // A value of -1 means libcurl set no timer; both that and any longer wait are cut to
        // kTurnMs.
        long wait = -1;
        curl_multi_timeout(multi, &wait);
        if (wait < 0 || wait > kTurnMs)
            wait = kTurnMs;
        if (curl_multi_poll(multi, nullptr, 0, int(wait), nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    int left = 0;
    // A DONE message for this handle replaces the loop's result with the transfer's own code.
    while (CURLMsg *message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    // Removing the handle lets the next operation add it again.
    curl_multi_remove_handle(multi, curl);
    return result;
}

void FtpClient::perform(void *handle, const QString &what)
{
    CURL *curl = static_cast<CURL *>(handle);
    // The error buffer lives on this stack frame, so it is unset as soon as run returns.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Resetting to -1 makes the first progress report reach onWork, even one of 0 bytes. Clearing
    // m_incoming keeps a partial line from the previous operation out of this one's replies.
    m_lastProgress = -1;
    m_incoming.clear();
    const QString replyBefore = m_lastReply;
    const auto rc = CURLcode(run(curl));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK)
        return;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // The server's last reply is added in brackets only if it arrived during this run and the
    // response code is 400 or more.
    QString text = QStringLiteral("%1: %2").arg(what, errorText[0] ? QString::fromUtf8(errorText)
                                                                  : QString::fromUtf8(curl_easy_strerror(rc)));
    // The server's own words say more than libcurl's summary.
    if (!m_lastReply.isEmpty() && m_lastReply != replyBefore && code >= 400)
        text += QStringLiteral(" (%1)").arg(m_lastReply);
    status(text);
    // The thrown code is the last FTP response code, or 0 when none arrived.
    throw ShopError(text, int(code));
}

void FtpClient::connectToHost(int timeoutMs)
{
    // Any earlier connection is dropped, and the log is reopened for this one.
    disconnect();
    m_log.open(m_settings.logFolder);
    status(QStringLiteral("Connessione a %1:%2...").arg(m_settings.host).arg(m_settings.port));
    CURL *curl = static_cast<CURL *>(prepare(urlFor(QString())));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     long(timeoutMs > 0 ? timeoutMs : m_settings.connectTimeoutMs));
    // Log in and stop: no listing, no transfer.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    try {
        perform(curl, QStringLiteral("Connessione FTP"));
    } catch (...) {
        // On failure both handles are released and the log is closed. m_connected stays false
        // because disconnect already cleared it.
        release();
        m_log.close();
        throw;
    }
    m_connected = true;
    status(QStringLiteral("Connesso."));
    if (onConnection)
        onConnection(true);
}

void FtpClient::release()
{
    // The multi handle keeps the connection: cleaning it up sends QUIT.
    if (m_multi) {
        // The multi handle is cleaned up before the easy handle it has held.
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
        m_multi = nullptr;
    }
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
}

void FtpClient::disconnect()
{
    release();
    // The notification is sent only when a connection was open, so repeated calls stay quiet; the
    // log closes in every case.
    if (m_connected) {
        m_connected = false;
        status(QStringLiteral("Disconnesso."));
        if (onConnection)
            onConnection(false);
    }
    m_log.close();
}

QList<FtpEntry> FtpClient::list(const QString &pattern)
{
    if (!m_connected)
        throw ShopError(QStringLiteral("FTP non connesso"));
    checkPath(pattern);
    const QString folder = folderOf(pattern);
    const QString namePattern = pattern.mid(folder.size());
    status(QStringLiteral("Elenco %1").arg(pattern));
    CURL *curl = static_cast<CURL *>(prepare(urlFor(folder)));
    QByteArray listing;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    perform(curl, QStringLiteral("Elenco FTP"));

    QRegularExpression filter;
    if (!namePattern.isEmpty())
        filter.setPattern(QRegularExpression::wildcardToRegularExpression(namePattern));
    QList<FtpEntry> entries;
    for (FtpEntry &e : FtpListingParser::parse(listing)) {
        if (!namePattern.isEmpty() && !filter.match(e.name).hasMatch())
            continue;
        // Example: the folder "libri/" and the name "a.jpg" give the path "libri/a.jpg".
        e.path = folder + e.name;
        entries.append(e);
    }
    return entries;
}

void FtpClient::put(const QString &localPath, const QString &remotePath)
{
    if (!m_connected)
        throw ShopError(QStringLiteral("FTP non connesso"));
    // The file is opened before anything is sent, so an unreadable file fails without contacting
    // the server.
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ShopError(QStringLiteral("Impossibile leggere %1: %2").arg(localPath, file.errorString()));
    status(QStringLiteral("Invio %1").arg(remotePath));
    CURL *curl = static_cast<CURL *>(prepare(urlFor(remotePath)));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    // The declared size tells libcurl how many bytes the read callback will supply.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    perform(curl, QStringLiteral("Invio FTP"));
    status(QStringLiteral("Inviato %1 (%2 byte)").arg(remotePath).arg(file.size()));
}

void FtpClient::remove(const QString &remotePath)
{
    if (!m_connected)
        throw ShopError(QStringLiteral("FTP non connesso"));
    checkPath(remotePath);
    const QString folder = folderOf(remotePath);
    const QString name = remotePath.mid(folder.size());
    status(QStringLiteral("Cancellazione %1").arg(remotePath));
    CURL *curl = static_cast<CURL *>(prepare(urlFor(folder)));
    // The command runs after libcurl has changed into the folder.
    curl_slist *commands = curl_slist_append(nullptr, QStringLiteral("DELE %1").arg(name).toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    try {
        perform(curl, QStringLiteral("Cancellazione FTP"));
    } catch (...) {
        // The command list is freed on both the failure and the success paths.
        curl_slist_free_all(commands);
        throw;
    }
    curl_slist_free_all(commands);
}
