/*
 * Builds one BookSource per key of the settings, in their order, and asks each in turn for an
 * ISBN. All of them share one cancel flag, which the HTTP fetchers reach through their limits.
 */
#include "lookup/BookLookup.h"

#include "lookup/GoogleBooksSource.h"
#include "lookup/OpenLibrarySource.h"
#include "lookup/SbnSource.h"

BookLookup::BookLookup(const LookupSettings &settings, const HttpFetcher::Limits &limits)
{
    HttpFetcher::Limits mine = limits;
    mine.cancel = &m_cancel;
    // Unknown keys are dropped without a message, and a key listed twice gives two sources.
    for (const QString &key : settings.sources)
        if (auto source = makeSource(key, settings, mine))
            m_sources.push_back(std::move(source));
}

BookLookup::~BookLookup() = default;

std::unique_ptr<BookSource> BookLookup::makeSource(const QString &key, const LookupSettings &settings,
                                                   const HttpFetcher::Limits &limits)
{
    const HttpFetcher fetcher(limits);
    if (key == QLatin1String("openlibrary"))
        return std::make_unique<OpenLibrarySource>(settings.openLibraryUrl, fetcher);
    if (key == QLatin1String("google"))
        return std::make_unique<GoogleBooksSource>(settings.googleBooksUrl, fetcher);
    if (key == QLatin1String("sbn"))
        return std::make_unique<SbnSource>(settings.sbnZ3950, qMax(1, limits.totalTimeoutMs / 1000));
    return nullptr;
}

QStringList BookLookup::sourceKeys() const
{
    QStringList keys;
    for (const auto &s : m_sources)
        keys.append(s->key());
    return keys;
}

bool BookLookup::restrictTo(const QString &key)
{
    // When KEY is not among them every source is removed, so a false return leaves the lookup with
    // none.
    std::erase_if(m_sources, [&](const std::unique_ptr<BookSource> &s) { return s->key() != key; });
    return !m_sources.empty();
}

QList<SourceAnswer> BookLookup::lookup(const QString &isbn13)
{
    QList<SourceAnswer> answers;
    for (const auto &s : m_sources) {
        // Checked between sources, so after a cancel there are fewer answers than sources.
        if (m_cancel)
            break;
        answers.append(s->lookup(isbn13));
    }
    return answers;
}
