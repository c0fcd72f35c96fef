#include "catalogue/AuthorTexts.h"

#include "catalogue/data/SqlQuery.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// The procedure cuts its text at this many characters.
constexpr qsizetype kMaxChars = 500;
// Items whose texts are read by one run of the statement.
constexpr size_t kList = 200;

QString firstChars(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype chars = 0; units < text.size() && chars < count; ++chars)
        units += text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate() ? 2 : 1;
    return text.left(units);
}

QString trimmedSpaces(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// Column COL of the current row, an INTEGER of the links: read from the row
// buffer, the links being the most rows the texts are made of.
qint64 intAt(const fb::Statement &st, int col)
{
    const fb::Column &c = st.column(col);
    if (c.type != fb::ColumnType::Integer || c.byteLength != sizeof(qint32) || st.isNull(col))
        return st.value(col).toLongLong();
    qint32 v = 0;
    std::memcpy(&v, st.rowBuffer().data() + st.columnOffset(col), sizeof v);
    return v;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

QString AuthorTexts::expression() const
{
    return QStringLiteral("COMBINA_AUTORI.CAUTORI");
}

bool AuthorTexts::serves(const SqlQuery &query) const
{
    // The export's mode 1 text is another one: the procedure gives it.
    const Param *mode = query.FindParam(QStringLiteral("Modo"));
    return mode && !mode->IsNull() && mode->AsInteger() == 0;
}

QString AuthorTexts::Combine(const std::vector<Link> &links)
{
    QString main, others;
    for (const Link &l : links) {
        if (l.role == 0) {
            if (!main.isEmpty())
                main += QLatin1String("; ");
            main += l.name;
        } else {
            if (!others.isEmpty())
                others += QLatin1String("; ");
            others += l.name;
            if (!l.abbreviation.isEmpty())
                others += QLatin1String(" (") + l.abbreviation + QLatin1Char(')');
        }
        // The procedure stops reading here; the cut below keeps the same characters.
        if (main.size() + others.size() > 4 * kMaxChars)
            break;
    }
    const QString text = main.isEmpty() || others.isEmpty() ? main + others : main + QLatin1String("; ") + others;
    return firstChars(text, kMaxChars);
}

AuthorTexts::Fingerprint AuthorTexts::probe(fb::Transaction &tr)
{
    // Counts and record versions change with every insert, update and delete,
    // whoever makes them; reading them costs one pass over the links.
    fb::Statement st(tr, QStringLiteral("SELECT COUNT(*), SUM(RDB$RECORD_VERSION) FROM AUTORILIBRI "
                                        "UNION ALL SELECT COUNT(*), SUM(RDB$RECORD_VERSION) FROM AUTORI "
                                        "UNION ALL SELECT COUNT(*), SUM(RDB$RECORD_VERSION) FROM TIPOAUT"));
    st.open();
    Fingerprint f{};
    for (size_t i = 0; i + 1 < f.size() && st.fetch(); i += 2) {
        f[i] = st.value(0).toLongLong();
        f[i + 1] = st.value(1).toLongLong();
    }
    st.close();
    return f;
}

void AuthorTexts::prepare(fb::Transaction &tr)
{
    const Fingerprint now = probe(tr);
    if (!m_probed || now != m_fingerprint)
        Clear();
    m_fingerprint = now;
    m_probed = true;
    if (m_complete || !m_warm)
        return;
    // A warm-up's texts serve while the tables are as it read them.
    const std::lock_guard<std::mutex> hold(m_warm->lock);
    if (m_warm->ready && m_warm->fingerprint == now) {
        m_held = std::move(m_warm->held);
        m_complete = true;
    }
    m_warm->ready = false;
    m_warm->held = {};
}

void AuthorTexts::require(fb::Transaction &tr, const std::vector<qint64> &items)
{
    if (m_complete)
        return;
    std::vector<qint64> missing;
    for (const qint64 item : items)
        if (!m_held.at.contains(item))
            missing.push_back(item);
    // Past some lists of items, one pass over all the links costs less.
    if (missing.size() > size_t(m_allBeyond)) {
        loadAll(tr);
        return;
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    if (!missing.empty())
        loadSome(tr, missing);
}

void AuthorTexts::Held::store(qint64 item, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    at.insert(item, {quint32(texts.size()), quint32(utf8.size())});
    texts += utf8;
}

void AuthorTexts::loadSome(fb::Transaction &tr, const std::vector<qint64> &items)
{
    // One statement prepared for a list of items, run for each list: a long IN
    // list costs the engine more to prepare than to run.
    QStringList marks;
    for (size_t i = 0; i < kList; ++i)
        marks << QStringLiteral("?");
    fb::Statement st(tr, QStringLiteral("SELECT AL.LIBRO, AL.TIPO, TRIM(A.NOME), TRIM(COALESCE(T.SHORT, '')) "
                                        "FROM AUTORILIBRI AL JOIN AUTORI A ON (A.ID = AL.AUTORE) "
                                        "LEFT OUTER JOIN TIPOAUT T ON (T.ID = AL.TIPO) "
                                        "WHERE AL.LIBRO IN (%1) ORDER BY AL.LIBRO, AL.TIPO, A.NOME")
                             .arg(marks.join(QLatin1Char(','))));
    QHash<qint64, std::vector<Link>> links;
    for (size_t first = 0; first < items.size(); first += kList) {
        for (size_t i = 0; i < kList; ++i)
            st.setParamAt(int(i), first + i < items.size() ? QVariant(items[first + i]) : QVariant());
        st.open();
        while (st.fetch())
            links[intAt(st, 0)].push_back({int(intAt(st, 1)), st.value(2).toString(), st.value(3).toString()});
        st.close();
    }
    for (const qint64 item : items)
        m_held.store(item, Combine(links.value(item)));
    ++m_loads;
}

void AuthorTexts::loadAll(fb::Transaction &tr)
{
    m_held = readAll(tr);
    m_complete = true;
    ++m_loads;
}

AuthorTexts::Held AuthorTexts::readAll(fb::Transaction &tr)
{
    Held out;
    // Names in the engine's own order, so that equal roles keep the procedure's order.
    struct Author
    {
        int rank;
        QString name;
    };
    QHash<qint64, Author> authors;
    {
        fb::Statement st(tr, QStringLiteral("SELECT ID, TRIM(NOME) FROM AUTORI ORDER BY NOME"));
        st.open();
        int rank = 0;
        while (st.fetch())
            authors.insert(intAt(st, 0), {rank++, st.value(1).toString()});
        st.close();
    }
    QHash<int, QString> abbreviations;
    {
        fb::Statement st(tr, QStringLiteral("SELECT ID, TRIM(COALESCE(SHORT, '')) FROM TIPOAUT"));
        st.open();
        while (st.fetch())
            abbreviations.insert(int(intAt(st, 0)), st.value(1).toString());
        st.close();
    }
    struct Row
    {
        qint64 item;
        int role;
        int rank;
        qint64 author;
    };
    std::vector<Row> rows;
    {
        fb::Statement st(tr, QStringLiteral("SELECT LIBRO, TIPO, AUTORE FROM AUTORILIBRI"));
        st.open();
        while (st.fetch()) {
            const auto a = authors.constFind(intAt(st, 2));
            if (a == authors.cend())
                continue; // the procedure joins the author: a link without one adds nothing
            rows.push_back({intAt(st, 0), int(intAt(st, 1)), a->rank, a.key()});
        }
        st.close();
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::tie(a.item, a.role, a.rank) < std::tie(b.item, b.role, b.rank);
    });
    std::vector<Link> links;
    for (size_t i = 0; i < rows.size();) {
        const qint64 item = rows[i].item;
        links.clear();
        for (; i < rows.size() && rows[i].item == item; ++i)
            links.push_back({rows[i].role, authors.value(rows[i].author).name, abbreviations.value(rows[i].role)});
        out.store(item, Combine(links));
    }
    out.texts.squeeze();
    return out;
}

QString AuthorTexts::value(qint64 item) const
{
    const auto it = m_held.at.constFind(item);
    if (it == m_held.at.cend())
        return QString(QLatin1String("")); // no links: the procedure's empty text
    return QString::fromUtf8(m_held.texts.constData() + it->first, qsizetype(it->second));
}

QString AuthorTexts::narrowingCondition(fb::Transaction &tr, const QString &upperPattern)
{
    // A piece of the pattern without wildcards, separators ("; ", " (", ")")
    // or outer blanks can only stand inside one author's name or one role's
    // abbreviation: the items with such an author or role are all the
    // pattern can match. The longest piece narrows most.
    QString piece;
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    for (const QString &part : upperPattern.split(wildcards)) {
        const QString p = trimmedSpaces(part);
        if (p.contains(QLatin1Char(';')) || p.contains(QLatin1Char('(')) || p.contains(QLatin1Char(')')))
            continue;
        if (p.size() > piece.size())
            piece = p;
    }
    if (piece.isEmpty())
        return {};
    const QString like = quoted(QLatin1Char('%') + piece + QLatin1Char('%'));
    QStringList roles;
    fb::Statement st(tr, QStringLiteral("SELECT ID FROM TIPOAUT WHERE ID <> 0 AND UPPER(TRIM(SHORT)) LIKE ") + like);
    st.open();
    while (st.fetch())
        roles << QString::number(st.value(0).toLongLong());
    st.close();
    QString match = QStringLiteral("UPPER(A.NOME) LIKE ") + like;
    if (!roles.isEmpty())
        match = QStringLiteral("(%1 OR AL.TIPO IN (%2))").arg(match, roles.join(QStringLiteral(", ")));
    return QStringLiteral("EXISTS (SELECT 1 FROM AUTORILIBRI AL JOIN AUTORI A ON (A.ID = AL.AUTORE) "
                          "WHERE AL.LIBRO = LIBRI.ID AND %1)")
        .arg(match);
}

void AuthorTexts::TablesChanged(const QSet<QString> &tables)
{
    for (const char *t : {"AUTORI", "AUTORILIBRI", "TIPOAUT"})
        if (tables.contains(QLatin1String(t))) {
            Clear();
            return;
        }
}

void AuthorTexts::Clear()
{
    m_probed = false;
    m_complete = false;
    m_fingerprint = {};
    m_held = {};
}

void AuthorTexts::Reset()
{
    stopWarmUp();
    m_warm.reset();
    Clear();
}

AuthorTexts::~AuthorTexts()
{
    stopWarmUp();
}

void AuthorTexts::stopWarmUp()
{
    if (m_warmer.joinable())
        m_warmer.join();
}

bool AuthorTexts::WarmedUp() const
{
    if (!m_warm)
        return false;
    const std::lock_guard<std::mutex> hold(m_warm->lock);
    return m_warm->ready;
}

void AuthorTexts::WarmUp(const QString &server, const QString &path, const fb::Credentials &login)
{
    stopWarmUp();
    auto warm = std::make_shared<Warm>();
    m_warm = warm;
    m_warmer = std::thread([warm, server, path, login] {
        try {
            fb::Connection attachment;
            attachment.attach(server, path, login);
            fb::Transaction tr(attachment, fb::Transaction::Access::ReadOnly);
            tr.start();
            // Read committed: texts read between two equal probes are those of one state of the tables.
            const Fingerprint before = probe(tr);
            Held held = readAll(tr);
            const Fingerprint after = probe(tr);
            tr.commit();
            attachment.detach();
            if (before != after)
                return;
            const std::lock_guard<std::mutex> hold(warm->lock);
            warm->fingerprint = before;
            warm->held = std::move(held);
            warm->ready = true;
        } catch (const std::exception &e) {
            // Only a head start: the texts are read when a filter needs them.
            qWarning("Author texts not read ahead: %s", e.what());
        } catch (...) {
            qWarning("Author texts not read ahead: unknown error");
        }
    });
}
