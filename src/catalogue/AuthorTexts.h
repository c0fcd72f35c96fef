#pragma once
// The combined author text of every item (COMBINA_AUTORI in mode 0, the
// browse list's CAUTORI), read once from the author links and held, so that
// the browse list filters and sorts on its authors without the engine
// running the procedure for every item. Read again when the data module
// announces a change of the authors, the links or the roles, and when a
// probe of those tables finds that another attachment changed them.
#include "catalogue/data/LocalColumn.h"

#include <QByteArray>
#include <QSet>
#include <array>
#include <vector>

class AuthorTexts : public LocalColumn
{
public:
    QString expression() const override;
    // The browse query bound with Modo 0.
    bool serves(const SqlQuery &query) const override;
    void prepare(fb::Transaction &tr) override;
    QString value(qint64 item) const override;
    QString narrowingCondition(fb::Transaction &tr, const QString &upperPattern) override;

    // After a commit that wrote TABLES.
    void TablesChanged(const QSet<QString> &tables);
    // Drops the texts (another catalogue, or none).
    void Clear();
    // How many times the texts were read (a reload shows here).
    int Loads() const { return m_loads; }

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
    Fingerprint probe(fb::Transaction &tr) const;
    void load(fb::Transaction &tr);

    bool m_loaded = false;
    bool m_stale = false;
    Fingerprint m_fingerprint{};
    int m_loads = 0;
    // Items with at least one link, ascending, and their texts in UTF-8 one after the other.
    std::vector<qint64> m_items;
    std::vector<quint32> m_starts; // one more than the items
    QByteArray m_texts;
};
