/*
 * Rewrites SELECT text by character offsets. topLevel turns the statement into word and
 * punctuation tokens found outside parentheses, quoted text and comments, each with its start and
 * end offset. The public functions find FROM, WHERE, ORDER BY and the clauses after them among
 * those tokens and splice the string at those offsets. whereSpan is shared by the three WHERE
 * functions, insertClause by both inserters, and countStatement reuses setOrderBy to drop the
 * ordering. The two macro functions scan the raw text on their own, so they also see &NAME inside
 * parentheses.
 */
#include "catalogue/data/SqlText.h"

#include "catalogue/fb/FbSqlText.h"

namespace sqltext {

namespace {

struct Token
{
    QString word; // upper case; empty for punctuation
    QChar punct;
    qsizetype pos = 0;
    qsizetype end = 0;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Tokens outside parentheses, strings and comments.
std::vector<Token> topLevel(const QString &sql)
{
    std::vector<Token> out;
    // Nesting depth. Only tokens seen at depth 0 are kept, so "SELECT (SELECT MAX(X) FROM U) FROM
    // T" yields a single FROM token, the outer one.
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // A quoted string or comment is jumped over whole, so a FROM inside quotes or a comment
        // never becomes a token.
        if (const qsizetype end = fb::skipQuotedOrComment(sql, i); end != i) {
            i = end;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (isWordStart(c) || (c == QLatin1Char('&') && i + 1 < n && isWordStart(sql[i + 1])) ||
                   (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql[i + 1]))) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            // &MACRO and :PARAM names are consumed so their letters form no word of their own, but
            // only plain words become tokens.
            if (depth == 0 && isWordStart(c))
                out.push_back({sql.mid(i, j - i).toUpper(), QChar(), i, j});
            i = j;
        } else {
            // Only commas, dots and stars are kept: commas split select lists, and dots and stars
            // shape select aliases; every other symbol is dropped.
            if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('*')))
                out.push_back({QString(), c, i, i + 1});
            ++i;
        }
    }
    return out;
}

int findWord(const std::vector<Token> &t, const QString &word, int from = 0)
{
    for (int i = from; i < int(t.size()); ++i)
        if (t[size_t(i)].word == word)
            return i;
    return -1;
}

// The first clause keyword at or after token FROM among WORDS.
int findClause(const std::vector<Token> &t, int from, const QStringList &words)
{
    for (int i = from; i < int(t.size()); ++i) {
        const QString &w = t[size_t(i)].word;
        if (w.isEmpty() || !words.contains(w))
            continue;
        const QString next = i + 1 < int(t.size()) ? t[size_t(i) + 1].word : QString();
        // A keyword counts only in its two-word form: GROUP and ORDER need BY, FOR needs UPDATE
        // and WITH needs LOCK, so a column named ORDER or WITH is passed over.
        if ((w == QLatin1String("GROUP") || w == QLatin1String("ORDER")) && next != QLatin1String("BY"))
            continue;
        if (w == QLatin1String("FOR") && next != QLatin1String("UPDATE"))
            continue;
        if (w == QLatin1String("WITH") && next != QLatin1String("LOCK"))
            continue;
        return i;
    }
    return -1;
}

// Clauses that can follow a WHERE condition; the first of them found ends the condition.
const QStringList kAfterWhere = {QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("PLAN"),
                                 QStringLiteral("ORDER"), QStringLiteral("ROWS"),   QStringLiteral("FOR"),
                                 QStringLiteral("WITH"),  QStringLiteral("UNION"),  QStringLiteral("OFFSET"),
                                 QStringLiteral("FETCH")};
// Clauses that can follow an ORDER BY list.
const QStringList kAfterOrder = {QStringLiteral("ROWS"), QStringLiteral("FOR"), QStringLiteral("WITH"),
                                 QStringLiteral("OFFSET"), QStringLiteral("FETCH")};

struct WhereSpan
{
    qsizetype start = -1;   // the W of WHERE
    qsizetype condEnd = -1; // where the next clause (or the text) begins
    qsizetype insertAt = -1; // where a new WHERE goes when there is none
};

WhereSpan whereSpan(const QString &sql)
{
    WhereSpan s;
    const std::vector<Token> t = topLevel(sql);
    const int from = findWord(t, QStringLiteral("FROM"));
    if (from < 0)
        return s;
    const int where = findWord(t, QStringLiteral("WHERE"), from + 1);
    // WHERE is searched only after the first top-level FROM. Without a WHERE, the clause search
    // starts right after FROM, so insertAt is the offset of the first clause from kAfterWhere
    // (e.g. of ORDER in "SELECT * FROM T ORDER BY A"), or the text length.
    const int next = findClause(t, where >= 0 ? where + 1 : from + 1, kAfterWhere);
    const qsizetype nextPos = next >= 0 ? t[size_t(next)].pos : sql.size();
    if (where >= 0 && (next < 0 || where < next)) {
        s.start = t[size_t(where)].pos;
        s.condEnd = nextPos;
    } else {
        s.insertAt = nextPos;
    }
    return s;
}

bool hasTopLevelOr(const QString &cond)
{
    // The condition is embedded in a dummy statement so that topLevel drops whatever lies in
    // parentheses: "A = 1 OR B = 2" has an OR at depth 0, "(A = 1 OR B = 2)" does not.
    for (const Token &t : topLevel(QStringLiteral("SELECT 1 FROM X WHERE ") + cond))
        if (t.word == QLatin1String("OR"))
            return true;
    return false;
}

QString wrapped(const QString &cond)
{
    const QString c = cond.trimmed();
    // Wrapping keeps the AND binding once conditions are joined: "A OR B" and "C" become "(A OR B)
    // AND C", not "A OR B AND C".
    return hasTopLevelOr(c) ? QLatin1Char('(') + c + QLatin1Char(')') : c;
}

qsizetype trailingSpaceStart(const QString &s, qsizetype from, qsizetype to)
{
    qsizetype e = to;
    while (e > from && s[e - 1].isSpace())
        --e;
    return e;
}

QString chopRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].isSpace())
        --e;
    return s.left(e);
}

// Inserts CLAUSE at POS (the start of a following clause, or the end).
QString insertClause(const QString &sql, qsizetype pos, const QString &clause)
{
    // New clauses are separated by a newline when the statement already spans lines, and by a
    // space otherwise.
    const QString sep = sql.contains(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral(" ");
    if (pos >= sql.size())
        return chopRight(sql) + sep + clause;
    const QString head = sql.left(pos);
    // When the following clause starts its own line, the new clause gets a line of its own just
    // before it, keeping the layout.
    if (head.endsWith(QLatin1Char('\n')))
        return head + clause + QLatin1Char('\n') + sql.mid(pos);
    // E.g. "SELECT * FROM T ORDER BY A", with POS at ORDER and "WHERE C", gives "SELECT * FROM T
    // WHERE C ORDER BY A".
    return chopRight(head) + sep + clause + sep + sql.mid(pos);
}

} // namespace

QString deleteWhere(const QString &sql)
{
    const WhereSpan s = whereSpan(sql);
    if (s.start < 0)
        return sql;
    // A WHERE that runs to the end is cut together with the whitespace before it. Otherwise only
    // the span up to the next clause goes, so "SELECT * FROM T WHERE A = 1 ORDER BY A" becomes
    // "SELECT * FROM T ORDER BY A".
    if (s.condEnd >= sql.size())
        return chopRight(sql.left(s.start));
    return sql.left(s.start) + sql.mid(s.condEnd);
}

QString whereCondition(const QString &sql)
{
    const WhereSpan s = whereSpan(sql);
    if (s.start < 0)
        return QString();
    // Five is the length of WHERE; the text from there up to the next clause is returned trimmed.
    return sql.mid(s.start + 5, s.condEnd - s.start - 5).trimmed();
}

QString addWhere(const QString &sql, const QString &cond)
{
    if (cond.trimmed().isEmpty())
        return sql;
    const WhereSpan s = whereSpan(sql);
    if (s.start < 0)
        return insertClause(sql, s.insertAt, QStringLiteral("WHERE ") + wrapped(cond));
    const qsizetype condStart = s.start + 5;
    // The existing condition is cut before its trailing whitespace so that the AND follows it
    // directly, while the whitespace or newline before the next clause stays in TAIL.
    const qsizetype keep = trailingSpaceStart(sql, condStart, s.condEnd);
    const QString existing = sql.mid(condStart, keep - condStart);
    QString tail = sql.mid(keep);
    // When nothing separates the condition from the next clause, as in "WHERE (A = 1)ORDER BY A",
    // a space is added so that the new condition does not touch ORDER.
    if (s.condEnd < sql.size() && keep == s.condEnd)
        tail.prepend(QLatin1Char(' '));
    // E.g. "SELECT * FROM T WHERE A = 1 OR B = 2 ORDER BY A" with "C = 3" gives "SELECT * FROM T
    // WHERE (A = 1 OR B = 2) AND C = 3 ORDER BY A".
    return sql.left(s.start) + QStringLiteral("WHERE ") + wrapped(existing) + QStringLiteral(" AND ") + wrapped(cond) +
           tail;
}

QString orderBy(const QString &sql)
{
    const std::vector<Token> t = topLevel(sql);
    const int from = findWord(t, QStringLiteral("FROM"));
    // With no FROM the search starts at the first token. The list runs from the end of BY up to
    // the first of ROWS, OFFSET, FETCH, FOR UPDATE or WITH LOCK.
    const int order = findClause(t, from < 0 ? 0 : from + 1, {QStringLiteral("ORDER")});
    if (order < 0)
        return QString();
    const int next = findClause(t, order + 2, kAfterOrder);
    const qsizetype end = next >= 0 ? t[size_t(next)].pos : sql.size();
    // Token order + 1 is always BY, because findClause accepts ORDER only when BY follows it.
    return sql.mid(t[size_t(order) + 1].end, end - t[size_t(order) + 1].end).trimmed();
}

QString setOrderBy(const QString &sql, const QString &order)
{
    const std::vector<Token> t = topLevel(sql);
    const int from = findWord(t, QStringLiteral("FROM"));
    const int start = from < 0 ? 0 : from + 1;
    const int ord = findClause(t, start, {QStringLiteral("ORDER")});
    const QString clause = QStringLiteral("ORDER BY ") + order.trimmed();
    if (ord < 0) {
        if (order.trimmed().isEmpty())
            return sql;
        // Without an existing clause, the new one goes before the first clause that must follow
        // it: "SELECT * FROM T ROWS 10" with "A" gives "SELECT * FROM T ORDER BY A ROWS 10".
        const int next = findClause(t, start, kAfterOrder);
        return insertClause(sql, next >= 0 ? t[size_t(next)].pos : sql.size(), clause);
    }
    const int next = findClause(t, ord + 2, kAfterOrder);
    const qsizetype pos = t[size_t(ord)].pos;
    const qsizetype end = next >= 0 ? t[size_t(next)].pos : sql.size();
    // An empty ORDER removes everything from ORDER up to the next clause, or up to the end
    // together with the whitespace before it.
    if (order.trimmed().isEmpty()) {
        if (end >= sql.size())
            return chopRight(sql.left(pos));
        return sql.left(pos) + sql.mid(end);
    }
    // The replacement stops before the old list's trailing whitespace, so the spacing before the
    // next clause is kept.
    const qsizetype keep = trailingSpaceStart(sql, pos, end);
    return sql.left(pos) + clause + sql.mid(keep);
}

QStringList macroNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    // Scans the raw text, parentheses included, so macros inside subqueries are found too. Strings
    // and comments are skipped by searching for their closing mark; one left open hides the rest
    // of the text.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = sql.indexOf(c, i + 1);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 1;
        } else if (c == QLatin1Char('&') && i + 1 < n && isWordStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool known = false;
            // Duplicates are matched case-insensitively, so "&Campo ... &CAMPO" lists only
            // "Campo", the first spelling.
            for (const QString &k : names)
                known = known || k.compare(name, Qt::CaseInsensitive) == 0;
            if (!known)
                names << name;
            i = j - 1;
        }
    }
    return names;
}

QString expandMacros(const QString &sql, const std::map<QString, QString> &values)
{
    QString out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = sql.indexOf(c, i + 1);
            // An unclosed string or comment is copied unchanged to the end of the text.
            j = j < 0 ? n - 1 : j;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n - 1 : j;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('&') && i + 1 < n && isWordStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            // The lookup uses the upper-case name, so VALUES keys must be upper case: {"CAMPO":
            // "NOME"} turns "&campo" into "NOME". An unmatched &NAME is copied as written.
            const auto it = values.find(sql.mid(i + 1, j - i - 1).toUpper());
            out += it != values.end() ? it->second : sql.mid(i, j - i);
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

QString countStatement(const QString &sql)
{
    const std::vector<Token> t = topLevel(sql);
    const int from = findWord(t, QStringLiteral("FROM"));
    // A plain statement starts with SELECT, has no DISTINCT, FIRST or SKIP right after it, and has
    // no grouping, union or row limit after FROM. Such a statement gets COUNT(*) in place of its
    // select list; any other is wrapped as a derived table.
    bool simple = !t.empty() && t[0].word == QLatin1String("SELECT") && from > 0;
    if (simple && t.size() > 1) {
        const QString second = t[1].word;
        simple = second != QLatin1String("DISTINCT") && second != QLatin1String("FIRST") &&
                 second != QLatin1String("SKIP");
    }
    if (simple)
        simple = findClause(t, from + 1,
                            {QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
                             QStringLiteral("ROWS"), QStringLiteral("OFFSET"), QStringLiteral("FETCH")}) < 0;
    const QString noOrder = setOrderBy(sql, QString());
    // E.g. "SELECT DISTINCT A FROM T ORDER BY A" gives "SELECT COUNT(*) FROM (SELECT DISTINCT A
    // FROM T)".
    if (!simple)
        return QStringLiteral("SELECT COUNT(*) FROM (") + noOrder + QStringLiteral(")");
    // Without the select list: joined tables may repeat column names, which a
    // derived table refuses.
    QString body = noOrder.mid(t[size_t(from)].pos);
    const std::vector<Token> bt = topLevel(body);
    // BODY is tokenized again because its offsets differ from those of SQL; a FOR UPDATE or WITH
    // LOCK found there ends the count statement.
    const int lock = findClause(bt, 0, {QStringLiteral("FOR"), QStringLiteral("WITH")});
    if (lock >= 0)
        body = body.left(bt[size_t(lock)].pos);
    return QStringLiteral("SELECT COUNT(*) ") + body;
}

std::vector<SelectItem> selectItems(const QString &sql)
{
    std::vector<SelectItem> items;
    const std::vector<Token> t = topLevel(sql);
    const int from = findWord(t, QStringLiteral("FROM"));
    if (t.empty() || t[0].word != QLatin1String("SELECT") || from < 0)
        return items;
    int i = 1;
    // Leading DISTINCT or ALL words are skipped; FIRST and SKIP are not, so their words fall into
    // the first item.
    while (i < from && (t[size_t(i)].word == QLatin1String("DISTINCT") || t[size_t(i)].word == QLatin1String("ALL")))
        ++i;
    // Items start after the last skipped word, and each top-level comma ends one. Commas inside
    // parentheses are not tokens, so "COALESCE(A, B)" stays a single item.
    qsizetype start = t[size_t(i) - 1].end;
    auto finish = [&](qsizetype end) {
        const QString item = sql.mid(start, end - start).trimmed();
        SelectItem s;
        const std::vector<Token> it = topLevel(QStringLiteral("SELECT ") + item + QStringLiteral(" FROM X"));
        // Words of the item itself (without the SELECT and FROM X added around it).
        std::vector<Token> w(it.begin() + 1, it.end() - 2);
        // The item is tokenized again inside "SELECT " and " FROM X"; the first token and the last
        // two are dropped, and SHIFT, the length of "SELECT ", maps their offsets back into ITEM.
        const qsizetype shift = 7;
        if (w.size() >= 2 && w[w.size() - 2].word == QLatin1String("AS")) {
            s.alias = w.back().word;
            s.expression = item.left(w[w.size() - 2].pos - shift).trimmed();
        } else if (w.size() >= 2 && !w.back().word.isEmpty() && !w[w.size() - 2].word.isEmpty()) {
            s.alias = w.back().word;
            s.expression = item.left(w.back().pos - shift).trimmed();
        } else {
            s.expression = item;
            const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
            s.alias = (dot >= 0 ? item.mid(dot + 1) : item).trimmed().toUpper();
        }
        items.push_back(s);
    };
    for (int k = i; k < from; ++k) {
        if (t[size_t(k)].punct == QLatin1Char(',')) {
            finish(t[size_t(k)].pos);
            start = t[size_t(k)].end;
        }
    }
    finish(t[size_t(from)].pos);
    return items;
}

} // namespace sqltext
