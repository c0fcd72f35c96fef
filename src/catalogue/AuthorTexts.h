#pragma once
// The combined author text of the items (COMBINA_AUTORI in mode 0, the
// browse list's CAUTORI), read from the author links and held, so that the
// browse list filters and sorts on its authors without the engine running
// the procedure for every item. The texts of a few thousand items are read
// for those items; more, and every item's text is read at once. All are
// dropped when the data module announces a change of the authors, the links
// or the roles, and when a probe of those tables finds that another
// attachment changed them. In a large catalogue every item's text can be
// read ahead on a thread and an attachment of its own (WarmUp), so that the
// first author filter or sort finds them held.
#include "catalogue/data/LocalColumn.h"
#include "catalogue/fb/FbConnection.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AuthorTexts : public LocalColumn
{
public:
    AuthorTexts() = default;
    ~AuthorTexts() override;
    AuthorTexts(const AuthorTexts &) = delete;
    AuthorTexts &operator=(const AuthorTexts &) = delete;

    QString expression() const override;
    // The browse query bound with Modo 0.
    bool serves(const SqlQuery &query) const override;
    void prepare(fb::Transaction &tr) override;
    void require(fb::Transaction &tr, const std::vector<qint64> &items) override;
    QString value(qint64 item) const override;
    QString narrowingCondition(fb::Transaction &tr, const QString &upperPattern) override;

    // After a commit that wrote TABLES.
    void TablesChanged(const QSet<QString> &tables);
    // Drops the texts (they are read again when needed).
    void Clear();
    // Drops the texts and what a warm-up read, waiting for one still running
    // (another catalogue, or none).
    void Reset();
    // Starts reading every item's text of the catalogue at SERVER:PATH on a
    // thread of its own; the next prepare() takes them when the author tables
    // are still as they were read. A warm-up already running is waited for.
    void WarmUp(const QString &server, const QString &path, const fb::Credentials &login);
    // Whether a warm-up's texts wait to be taken.
    bool WarmedUp() const;
    int ReadAllBeyond() const { return m_allBeyond; }
    // How many times texts were read (a reload shows here).
    int Loads() const { return m_loads; }
    // Whether every item's text is held.
    bool Complete() const { return m_complete; }
    // How many texts missing are read item by item; beyond, every item's text is read at once.
    void SetReadAllBeyond(int items) { m_allBeyond = std::max(0, items); }

    // The procedure's text from an item's links: (role, name, role abbreviation)
    // in the order of role and name.
    struct Link
    {
        int role;
        QString name;
        QString abbreviation;
    };
    static QString Combine(const std::vector<Link> &links);

private:
    using Fingerprint = std::array<qint64, 6>;
    // Where each item's text stands in TEXTS (UTF-8, one after the other).
    struct Held
    {
        QHash<qint64, QPair<quint32, quint32>> at;
        QByteArray texts;
        void store(qint64 item, const QString &text);
    };
    // What a warm-up read, handed over under its lock.
    struct Warm
    {
        std::mutex lock;
        bool ready = false;
        Fingerprint fingerprint{};
        Held held;
    };
    static Fingerprint probe(fb::Transaction &tr);
    static Held readAll(fb::Transaction &tr);
    void loadAll(fb::Transaction &tr);
    void stopWarmUp();
    // The texts of ITEMS, from their links in the procedure's order.
    void loadSome(fb::Transaction &tr, const std::vector<qint64> &items);

    bool m_probed = false;
    bool m_complete = false; // every item's text held: one not held has no authors
    // Per item, reading a list of items costs about ten times what one pass over all the links does.
    int m_allBeyond = 5000;
    Fingerprint m_fingerprint{};
    int m_loads = 0;
    Held m_held;
    std::shared_ptr<Warm> m_warm;
    std::thread m_warmer;
};
