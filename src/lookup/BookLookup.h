#pragma once
// Asks the sources of the settings, in their order, for one ISBN. The editor's
// search, the import's completion, varnok-cli lookup and the benchmark all go
// through here.
#include "lookup/BookSource.h"
#include "lookup/HttpFetcher.h"
#include "lookup/LookupSettings.h"

#include <atomic>
#include <memory>
#include <vector>

class BookLookup
{
public:
    explicit BookLookup(const LookupSettings &settings, const HttpFetcher::Limits &limits = {});
    ~BookLookup();

    // The sources that are on, in order.
    QStringList sourceKeys() const;
    bool hasSources() const { return !m_sources.empty(); }
    // Keeps only the source KEY; false when it is not on.
    bool restrictTo(const QString &key);

    // One answer per source, in order; ISBN13 must be a checked ISBN.
    QList<SourceAnswer> lookup(const QString &isbn13);

    // From any thread: the HTTP request in flight stops and no further source
    // is asked, now or by later lookups.
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

    // A source for a key, with the addresses of SETTINGS; null for an unknown key.
    static std::unique_ptr<BookSource> makeSource(const QString &key, const LookupSettings &settings,
                                                  const HttpFetcher::Limits &limits);

private:
    std::atomic<bool> m_cancel{false};
    std::vector<std::unique_ptr<BookSource>> m_sources;
};
