/*
 * Asks one Z39.50 server about a single ISBN through YAZ's ZOOM API and reads the first record it
 * returns. The constructor splits the configured address into host, port and database. lookup
 * waits on the host's pacer, sets the options, connects, searches, then fetches record 0 as UTF-8
 * MARCXML and hands it to UnimarcRecord. Small holders destroy the ZOOM options, connection and
 * result set on every return, and zoomError turns the error of each step into an Italian phrase.
 */
#include "lookup/SbnSource.h"

#include "lookup/HostPacer.h"
#include "lookup/UnimarcRecord.h"

#include <yaz/zoom.h>

#include <memory>

namespace {

struct ZoomOptions
{
    ZOOM_options o = ZOOM_options_create();
    ~ZoomOptions() { ZOOM_options_destroy(o); }
};
struct ZoomConnection
{
    ZOOM_connection c;
    ~ZoomConnection() { ZOOM_connection_destroy(c); }
};
struct ZoomResults
{
    ZOOM_resultset r;
    ~ZoomResults() { ZOOM_resultset_destroy(r); }
};

// The connection's error as one phrase; empty when there is none.
QString zoomError(ZOOM_connection c)
{
    const char *message = nullptr;
    const char *info = nullptr;
    const int code = ZOOM_connection_error(c, &message, &info);
    if (code == ZOOM_ERROR_NONE)
        return {};
    // The message and the extra info, when present, are joined as "message (info)".
    const QString detail = QString::fromUtf8(message ? message : "") +
                           (info && *info ? QStringLiteral(" (%1)").arg(QString::fromUtf8(info)) : QString());
    switch (code) {
    case ZOOM_ERROR_CONNECT:
        return QStringLiteral("server Z39.50 non raggiungibile");
    case ZOOM_ERROR_TIMEOUT:
        return QStringLiteral("nessuna risposta dal server Z39.50 nel tempo massimo");
    case ZOOM_ERROR_CONNECTION_LOST:
        return QStringLiteral("connessione interrotta dal server Z39.50");
    default:
        break;
    }
    const char *set = ZOOM_connection_diagset(c);
    // When the server sent a diagnostic set, the phrase gives the set name and the error code;
    // otherwise it gives only the detail.
    if (set && *set)
        return QStringLiteral("il server Z39.50 ha risposto con un errore: %1 [%2 %3]")
            .arg(detail, QString::fromUtf8(set))
            .arg(code);
    return QStringLiteral("errore Z39.50: %1").arg(detail);
}

} // namespace

SbnSource::SbnSource(const QString &address, int timeoutSec) : m_timeoutSec(timeoutSec)
{
    QString a = address.trimmed();
    const qsizetype slash = a.indexOf(QLatin1Char('/'));
    // Without a slash the database defaults to "nopac"; a trailing slash leaves it empty, which
    // lookup reports as an invalid address.
    m_database = slash < 0 ? QStringLiteral("nopac") : a.mid(slash + 1);
    if (slash >= 0)
        a = a.left(slash);
    const qsizetype colon = a.lastIndexOf(QLatin1Char(':'));
    // colon > 0 keeps a leading colon from leaving an empty host; a port that is not a number is
    // dropped, and m_port keeps 2100.
    if (colon > 0) {
        bool ok = false;
        const int port = a.mid(colon + 1).toInt(&ok);
        if (ok)
            m_port = port;
        a = a.left(colon);
    }
    m_host = a;
}

SourceAnswer SbnSource::lookup(const QString &isbn13)
{
    if (m_host.isEmpty() || m_database.isEmpty())
        return failed(isbn13, QStringLiteral("indirizzo Z39.50 non valido (atteso host:porta/database)"));
    // ISBN13 is 13 digits (checked by Isbn), so the query cannot be changed by it.
    for (const QChar c : isbn13)
        if (!c.isDigit())
            return failed(isbn13, QStringLiteral("ISBN non valido"));
    HostPacer::wait(m_host);
    ZoomOptions options;
    const QByteArray timeout = QByteArray::number(m_timeoutSec);
    const QByteArray database = m_database.toUtf8();
    ZOOM_options_set(options.o, "timeout", timeout.constData());
    ZOOM_options_set(options.o, "databaseName", database.constData());
    ZOOM_options_set(options.o, "preferredRecordSyntax", "unimarc");
    ZOOM_options_set(options.o, "elementSetName", "F");
    ZoomConnection conn{ZOOM_connection_create(options.o)};
    const QByteArray host = m_host.toUtf8();
    ZOOM_connection_connect(conn.c, host.constData(), m_port);
    if (const QString e = zoomError(conn.c); !e.isEmpty())
        return failed(isbn13, e);
    // A PQF query on use attribute 7; the check for digits only above keeps the ISBN a single bare
    // term.
    const QByteArray query = QByteArrayLiteral("@attr 1=7 ") + isbn13.toLatin1();
    ZoomResults results{ZOOM_connection_search_pqf(conn.c, query.constData())};
    if (const QString e = zoomError(conn.c); !e.isEmpty())
        return failed(isbn13, e);
    SourceAnswer a = answer(isbn13);
    // No hit is not a failure: the answer is returned without being marked Found.
    if (ZOOM_resultset_size(results.r) == 0)
        return a;
    ZOOM_record record = ZOOM_resultset_record(results.r, 0);
    // Fetching the record can itself fail on the connection, so the connection error is checked
    // before the null test.
    if (const QString e = zoomError(conn.c); !e.isEmpty())
        return failed(isbn13, e);
    if (!record)
        return failed(isbn13, QStringLiteral("il server Z39.50 non ha inviato il record"));
    const char *message = nullptr;
    const char *info = nullptr;
    const char *set = nullptr;
    if (ZOOM_record_error(record, &message, &info, &set) != 0)
        return failed(isbn13, QStringLiteral("il server Z39.50 ha risposto con un errore: %1")
                                  .arg(QString::fromUtf8(message ? message : "")));
    int length = 0;
    // Asks YAZ to render the record as XML in UTF-8, the form UnimarcRecord reads.
    const char *xml = ZOOM_record_get(record, "xml; charset=utf8", &length);
    if (!xml || length <= 0 || !UnimarcRecord::read(QByteArray(xml, length), a.book))
        return failed(isbn13, QStringLiteral("record non leggibile"));
    // A record with no title is rejected whole rather than giving a partial answer.
    if (a.book.title.isEmpty())
        return failed(isbn13, QStringLiteral("il record trovato non ha titolo, dati scartati"));
    a.status = SourceAnswer::Status::Found;
    return a;
}
