/*
 * Opens a read-only query by first reading only the key column of every matching row, in the
 * statement's order, and then loading full rows on demand. Rows are loaded a page of keys at a
 * time through one prepared statement whose WHERE adds an IN list of placeholders. statementParts
 * derives the key statements from the current text. It drops optional joins that nothing mentions
 * and, through localPlan, moves tests and ordering on one column over to values supplied by
 * m_local; applyLocalPlan then applies those tests and that ordering to the keys. readKeys fills
 * m_keys, indexed by m_keyRow, either directly or on a worker thread while an event loop runs.
 * RefreshKey repositions one key with probe queries instead of reopening.
 */
#include "catalogue/data/KeyFirstQuery.h"

#include "catalogue/data/EngineText.h"
#include "catalogue/data/SqlText.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QDebug>
#include <QEventLoop>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

// The engine refuses longer IN lists.
constexpr int kInListLimit = 1500;

// Decimal keys joined by commas, inlined into rankAmong's IN list so that the keys need no
// placeholders.
QString inList(const std::vector<qint64> &keys)
{
    QStringList parts;
    parts.reserve(qsizetype(keys.size()));
    for (qint64 k : keys)
        parts << QString::number(k);
    return parts.join(QStringLiteral(", "));
}

// Identifier characters. A keyword counts only when it is not glued to one of these, so the AND in
// "BRAND" is not taken as a conjunction.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Where the text of a quoted string, quoted name or comment starting at I ends.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        for (qsizetype j = i + 1; j < s.size(); ++j)
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c)
                    ++j; // doubled: part of the text
                else
                    return j + 1;
            }
        return s.size();
    }
    if (s.mid(i, 2) == QLatin1String("--")) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end + 1;
    }
    if (s.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return i;
}

// COND split at the ANDs outside parentheses, strings and comments (the AND of
// a BETWEEN stays); false when an OR stands there too.
bool splitConjuncts(const QString &cond, QStringList &out)
{
    // Example: "a = 1 AND (b = 2 OR c = 3) AND d BETWEEN 1 AND 5" gives "a = 1", "(b = 2 OR c =
    // 3)" and "d BETWEEN 1 AND 5". The inner OR is at depth 1 and is ignored, and the BETWEEN flag
    // absorbs the next AND.
    int depth = 0;
    bool between = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < cond.size();) {
        const qsizetype skipped = skipQuoted(cond, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = cond[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Keywords are looked for only at depth zero and only at the start of a word.
        if (depth != 0 || !c.isLetter() || (i > 0 && isWordChar(cond[i - 1]))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < cond.size() && isWordChar(cond[end]))
            ++end;
        const QString word = cond.mid(i, end - i).toUpper();
        if (word == QLatin1String("OR"))
            return false;
        if (word == QLatin1String("BETWEEN")) {
            between = true;
        } else if (word == QLatin1String("AND")) {
            if (between) {
                between = false;
            } else {
                out << cond.mid(start, i - start).trimmed();
                start = end;
            }
        }
        i = end;
    }
    out << cond.mid(start).trimmed();
    // An empty condition, or ANDs with nothing between them, leave no empty conjuncts.
    out.removeAll(QString());
    return true;
}

// TEXT without the parentheses that enclose all of it.
QString unwrapped(QString text)
{
    // Strips outer parentheses repeatedly: "((a = 1))" becomes "a = 1".
    for (;;) {
        text = text.trimmed();
        if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
            return text;
        int depth = 0;
        // Parentheses inside strings and comments are stepped over, and the max keeps the loop
        // moving when nothing is skipped.
        for (qsizetype i = 0; i < text.size(); i = std::max(i + 1, skipQuoted(text, i))) {
            if (text[i] == QLatin1Char('('))
                ++depth;
            else if (text[i] == QLatin1Char(')') && --depth == 0 && i != text.size() - 1)
                return text; // "(a) = (b)": the first pair closes early
        }
        text = text.mid(1, text.size() - 2);
    }
}

} // namespace

// How the keys are found with the local column's values in place of the engine's.
struct KeyFirstQuery::LocalPlan
{
    struct Test
    {
        enum class Kind { Null, NotNull, Compare, Like, NotLike };
        Kind kind = Kind::Compare;
        bool upper = false; // on UPPER(column)
        QString op;         // of a comparison
        QString literal;    // the text compared with, quotes undone
    };
    // Set only when every test on the column and its place in the order can be handled locally;
    // otherwise readKeys uses the engine's key statement.
    bool on = false;
    QString bare;  // the key statement without the column's tests, no ORDER BY
    QString order; // the ORDER BY left to the engine
    std::vector<Test> tests;
    // Stays 0 when the column is not in the order at all, and the keys then keep the engine's
    // order.
    int direction = 0; // the column first in the order: 1 ascending, -1 descending
};

// The statement texts derived from the query's current text.
struct KeyFirstQuery::Parts
{
    QString full;     // the statement as written (macros, filter)
    QString keys;     // key only, with its ORDER BY
    QString keysBare; // key only, no ORDER BY
    LocalPlan local;
};

// The key statement running on a worker thread.
struct KeyFirstQuery::KeyRun
{
    // The query and the worker's lambda share one KeyRun through a shared_ptr, so the worker's
    // writes go to memory that stays alive until both have let go.
    fb::Connection *connection = nullptr;
    std::unique_ptr<fb::Statement> statement;
    std::vector<qint64> keys;
    QString error;
    bool failed = false;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;          // under MUTEX
    QEventLoop *loop = nullptr; // under MUTEX: told to quit when the run ends
    // The worker reads this before opening and between fetches, so a stop also ends the fetch loop
    // at the next row.
    std::atomic<bool> stop{false};
};

KeyFirstQuery::KeyFirstQuery(fb::Transaction *transaction, const QString &sql) : SqlQuery(transaction, sql)
{
    // Rows are only read, never edited.
    SetReadOnly(true);
}

KeyFirstQuery::~KeyFirstQuery()
{
    // Joins any worker still reading keys; a std::thread destroyed while still joinable would
    // terminate the program.
    stopRun();
}

void KeyFirstQuery::SetKeyColumn(const QString &expression, const QString &fieldName)
{
    // Allowed only while closed. The expression is written into every derived statement, and the
    // field name locates the key among the columns.
    checkInactive();
    m_keyExpr = expression;
    m_keyField = fieldName;
}

void KeyFirstQuery::AddOptionalJoin(const QString &joinText, const QStringList &words)
{
    // The join text is later removed verbatim, ignoring case, from the key statements when none of
    // WORDS appears in their condition or order.
    m_optionalJoins.push_back({joinText, words});
}

void KeyFirstQuery::SetPageSize(int rows)
{
    checkInactive();
    // The page statement holds one placeholder per row of a page in a single IN list, so the
    // engine's list limit is the ceiling.
    m_pageSize = std::clamp(rows, 1, kInListLimit);
}

KeyFirstQuery::Parts KeyFirstQuery::statementParts() const
{
    Parts p;
    p.full = FinalSQL();
    // Positions and select-list names in the ORDER BY mean nothing once the
    // select list is the key alone: they become the columns' expressions.
    std::map<QString, QString> byAlias;
    // Star items have no single expression to substitute.
    for (const sqltext::SelectItem &item : sqltext::selectItems(p.full))
        if (!item.expression.endsWith(QLatin1Char('*')))
            byAlias[item.alias] = item.expression;
    std::vector<Field *> dataFields;
    // Only data fields count for ORDER BY positions: "2 DESC" becomes the second data field's
    // origin expression plus " DESC".
    for (Field *f : Fields())
        if (f->Kind() == FieldKind::Data)
            dataFields.push_back(f);
    static const QRegularExpression head(QStringLiteral("^(\\w+)(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList order;
    bool keyInOrder = false;
    for (const QString &item : sqltext::splitList(sqltext::orderBy(p.full))) {
        const QRegularExpressionMatch m = head.match(item);
        QString expr = item;
        // A name followed by '.' is a table qualifier, as in "CLN.NOME", so it is not replaced as
        // an alias.
        if (m.hasMatch()) {
            const QString word = m.captured(1);
            bool isNumber = false;
            const int pos = word.toInt(&isNumber);
            if (isNumber) {
                if (pos < 1 || pos > int(dataFields.size()) ||
                    dataFields[size_t(pos) - 1]->OriginExpression().isEmpty())
                    throw DataError(QStringLiteral("Invalid ORDER BY position %1").arg(word));
                expr = dataFields[size_t(pos) - 1]->OriginExpression() + m.captured(2);
            } else if (const auto it = byAlias.find(word.toUpper());
                       it != byAlias.end() && !m.captured(2).startsWith(QLatin1Char('.'))) {
                expr = it->second + m.captured(2);
            }
        }
        // The key is appended as the last sort column unless an item is exactly the key
        // expression. This gives rows that tie on every other column one fixed order, the order in
        // which rankAmong reads its rows. An item such as "key DESC" does not count as a match.
        keyInOrder = keyInOrder || expr.compare(m_keyExpr, Qt::CaseInsensitive) == 0;
        order << expr;
    }
    if (!keyInOrder)
        order << m_keyExpr;
    const QString orderText = order.join(QStringLiteral(", "));
    // The select list is replaced by the key expression and the ORDER BY is removed. Joins are
    // kept only when their words appear in the WHERE or in the order.
    const QString bare = sqltext::setSelectList(sqltext::setOrderBy(p.full, QString()), m_keyExpr);
    p.keysBare = withoutUnusedJoins(bare, sqltext::whereCondition(bare) + QLatin1Char(' ') + orderText);
    p.keys = sqltext::setOrderBy(p.keysBare, orderText);
    // The local plan starts from the statement before join pruning, because taking out the
    // column's tests can free further joins.
    p.local = localPlan(bare, order);
    return p;
}

QString KeyFirstQuery::withoutUnusedJoins(QString sql, const QString &uses) const
{
    // Words are matched as case-insensitive substrings of USES. A join with no needed word has
    // every occurrence of its text removed.
    for (const OptionalJoin &j : m_optionalJoins) {
        bool needed = false;
        for (const QString &w : j.words)
            needed = needed || uses.contains(w, Qt::CaseInsensitive);
        if (!needed)
            sql.replace(j.text, QString(), Qt::CaseInsensitive);
    }
    return sql;
}

KeyFirstQuery::LocalPlan KeyFirstQuery::localPlan(const QString &bare, const QStringList &order) const
{
    LocalPlan plan;
    // Each early return leaves on false, so the engine statement is used unchanged.
    if (!m_local || !m_local->serves(*this))
        return plan;
    const QString x = m_local->expression();
    const QString where = sqltext::whereCondition(bare);
    // The column must appear in the condition or in the order; otherwise there is nothing to move.
    bool named = where.contains(x, Qt::CaseInsensitive);
    for (const QString &o : order)
        named = named || o.contains(x, Qt::CaseInsensitive);
    if (!named)
        return plan;

    const QString column = QRegularExpression::escape(x);
    // The column may appear bare or inside UPPER(...), always on the left, compared with a
    // single-quoted literal whose doubled quotes are undone. Example: "UPPER(CLN.NOME) LIKE
    // 'ROSS%'" gives a Like test with upper set and the literal "ROSS%".
    const QString operand = QStringLiteral("(UPPER\\s*\\(\\s*%1\\s*\\)|%1)").arg(column);
    const QString literal = QStringLiteral("'((?:[^']|'')*)'");
    const QRegularExpression::PatternOptions ci = QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression isNull(QStringLiteral("^%1\\s+IS\\s+(NOT\\s+)?NULL$").arg(column), ci);
    const QRegularExpression compared(QStringLiteral("^%1\\s*(=|<>|!=|<=|>=|<|>)\\s*%2$").arg(operand, literal), ci);
    const QRegularExpression liked(QStringLiteral("^%1\\s+(NOT\\s+)?LIKE\\s+%2$").arg(operand, literal), ci);
    QStringList kept;
    QStringList conjuncts;
    // A top-level OR means the condition is not a plain conjunction, so nothing is moved.
    if (!splitConjuncts(where, conjuncts))
        return plan;
    for (const QString &c : conjuncts) {
        // Conjuncts that do not name the column stay with the engine.
        if (!c.contains(x, Qt::CaseInsensitive)) {
            kept << c;
            continue;
        }
        const QString test = unwrapped(c);
        LocalPlan::Test t;
        QRegularExpressionMatch m;
        if ((m = isNull.match(test)).hasMatch()) {
            t.kind = m.capturedLength(1) > 0 ? LocalPlan::Test::Kind::NotNull : LocalPlan::Test::Kind::Null;
        } else if ((m = compared.match(test)).hasMatch()) {
            t.upper = m.captured(1).startsWith(QLatin1String("UPPER"), Qt::CaseInsensitive);
            t.op = m.captured(2);
            t.literal = m.captured(3).replace(QLatin1String("''"), QLatin1String("'"));
        } else if ((m = liked.match(test)).hasMatch()) {
            t.kind = m.capturedLength(2) > 0 ? LocalPlan::Test::Kind::NotLike : LocalPlan::Test::Kind::Like;
            t.upper = m.captured(1).startsWith(QLatin1String("UPPER"), Qt::CaseInsensitive);
            t.literal = m.captured(3).replace(QLatin1String("''"), QLatin1String("'"));
        } else {
            return plan; // a form the engine alone answers
        }
        plan.tests.push_back(t);
    }

    const QRegularExpression ordered(QStringLiteral("^%1(?:\\s+(ASC|ASCENDING|DESC|DESCENDING))?$").arg(column), ci);
    QStringList rest;
    // Order items that name the column must be the column alone, with an optional direction. When
    // such an item leads the order it sets the direction; one that appears in a later place
    // without the column having led is refused.
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!order[i].contains(x, Qt::CaseInsensitive)) {
            rest << order[i];
            continue;
        }
        const QRegularExpressionMatch m = ordered.match(order[i].trimmed());
        // After other columns the order of equal values would need theirs: the engine orders.
        if (!m.hasMatch() || (i > 0 && plan.direction == 0))
            return plan;
        if (i == 0)
            plan.direction = m.captured(1).startsWith(QLatin1String("DESC"), Qt::CaseInsensitive) ? -1 : 1;
        // Later again: equal values already.
    }
    // The rebuilt key statement keeps only the other conjuncts and the other order items, and its
    // joins are pruned again against what is left.
    QString sql = sqltext::deleteWhere(bare);
    if (!kept.isEmpty())
        sql = sqltext::addWhere(sql, kept.join(QStringLiteral(" AND ")));
    plan.order = rest.join(QStringLiteral(", "));
    plan.bare = withoutUnusedJoins(sql, sqltext::whereCondition(sql) + QLatin1Char(' ') + plan.order);
    plan.on = true;
    return plan;
}

void KeyFirstQuery::applyLocalPlan(const LocalPlan &plan, std::vector<qint64> &keys) const
{
    using Kind = LocalPlan::Test::Kind;
    std::vector<qint64> kept;
    std::vector<QString> values;
    for (const qint64 key : keys) {
        // Each key's value comes from m_local. The tests are AND-ed, and checking stops at the
        // first failure.
        const QString value = m_local->value(key);
        QString upper;
        bool pass = true;
        for (const LocalPlan::Test &t : plan.tests) {
            if (t.kind == Kind::Null || t.kind == Kind::NotNull) {
                pass = t.kind == Kind::NotNull; // the values are never null
            } else {
                // The upper-cased value is computed at most once per key, and only when a test
                // needs it.
                if (t.upper && upper.isNull())
                    upper = enginetext::upper(value);
                const QString &s = t.upper ? upper : value;
                if (t.kind == Kind::Like || t.kind == Kind::NotLike) {
                    pass = enginetext::like(s, t.literal) == (t.kind == Kind::Like);
                } else {
                    const int c = enginetext::compare(s, t.literal);
                    // Any operator other than these five is "<>" or "!=" from the match, so it
                    // means not equal.
                    pass = t.op == QLatin1String("=")    ? c == 0
                           : t.op == QLatin1String("<")  ? c < 0
                           : t.op == QLatin1String(">")  ? c > 0
                           : t.op == QLatin1String("<=") ? c <= 0
                           : t.op == QLatin1String(">=") ? c >= 0
                                                         : c != 0;
                }
            }
            if (!pass)
                break;
        }
        if (!pass)
            continue;
        kept.push_back(key);
        if (plan.direction != 0)
            values.push_back(value);
    }
    // Positions are sorted rather than keys, so values and keys stay paired; multiplying by the
    // direction reverses the comparison for descending order.
    if (plan.direction != 0) {
        // Stable: equal values keep the engine's order of the columns after.
        std::vector<size_t> at(kept.size());
        std::iota(at.begin(), at.end(), size_t(0));
        std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
            return enginetext::compare(values[a], values[b]) * plan.direction < 0;
        });
        std::vector<qint64> sorted(kept.size());
        for (size_t i = 0; i < at.size(); ++i)
            sorted[i] = kept[at[i]];
        kept = std::move(sorted);
    }
    keys = std::move(kept);
}

QString KeyFirstQuery::KeySQL() const
{
    return statementParts().keys;
}

void KeyFirstQuery::openCursor()
{
    // Repeats when a background read asks for a restart, preparing the columns afresh from what
    // may be a changed text.
    do {
        prepareColumns();
        m_keyColumn = -1;
        // With more than one data field of that name, the last one found is used.
        for (Field *f : Fields())
            if (f->Kind() == FieldKind::Data && f->FieldName().compare(m_keyField, Qt::CaseInsensitive) == 0)
                m_keyColumn = f->Index();
        if (m_keyColumn < 0)
            throw DataError(QStringLiteral("Field '%1' not found").arg(m_keyField));
    } while (!readKeys());
}

bool KeyFirstQuery::readKeys()
{
    const Parts p = statementParts();
    QString sql = p.keys;
    bool local = p.local.on;
    if (local) {
        try {
            // Any exception while preparing the local values or the narrowing conditions falls
            // back to the engine statement, with a warning.
            m_local->prepare(transaction());
            QString bare = p.local.bare;
            for (const LocalPlan::Test &t : p.local.tests)
                if (t.kind == LocalPlan::Test::Kind::Like && t.upper) {
                    // An UPPER(...) LIKE test may yield a condition added to the engine's WHERE so
                    // that fewer keys come back; the test itself is still applied by
                    // applyLocalPlan.
                    const QString narrowing = m_local->narrowingCondition(transaction(), t.literal);
                    if (!narrowing.isEmpty())
                        bare = sqltext::addWhere(bare, narrowing);
                }
            sql = sqltext::setOrderBy(bare, p.local.order);
        } catch (const std::exception &e) {
            // An engine without what the values are read with: it computes the column as written.
            qWarning().noquote() << Name() << "computes" << m_local->expression() << "in the engine:" << ErrorText(e);
            local = false;
        }
    }
    std::vector<qint64> keys;
    // The worker thread is used only during opening and only when enabled; refreshes and other
    // reads fetch directly.
    if (m_background && Opening()) {
        if (!readKeysInBackground(sql, keys))
            return false;
    } else {
        fb::Statement st(transaction(), sql);
        bindParams(st);
        st.open();
        while (st.fetch())
            keys.push_back(st.value(0).toLongLong());
        st.close();
    }
    if (local) {
        // m_local->require receives all the keys before applyLocalPlan asks m_local->value for
        // each of them.
        m_local->require(transaction(), keys);
        applyLocalPlan(p.local, keys);
    }
    m_keys = std::move(keys);
    m_keys.shrink_to_fit();
    reindex();
    m_heldPages.clear();
    // One empty buffer per key, where empty means not loaded yet; loadRow, findRowFast and
    // LoadedRowCount depend on this.
    m_rows.assign(m_keys.size(), QByteArray());
    // The row count is known from the keys, so there is nothing left to fetch.
    m_fetchedAll = true;
    return true;
}

bool KeyFirstQuery::readKeysInBackground(const QString &sql, std::vector<qint64> &keys)
{
    // Prepared here; the worker only opens and fetches, the engine taking
    // the calls of both threads on the one attachment in turn.
    auto run = std::make_shared<KeyRun>();
    run->connection = &transaction().connection();
    run->statement = std::make_unique<fb::Statement>(transaction(), sql);
    bindParams(*run->statement);
    // Cleared before the run starts, so only an interrupt that arrives during this run is seen
    // afterwards.
    m_interrupt = Interrupt::None;
    // The lambda holds its own copy of the shared KeyRun, so the statement and results stay alive
    // for it whatever the calling side does.
    run->thread = std::thread([run] {
        // Errors are stored rather than thrown, because an exception leaving the thread function
        // would end the program.
        try {
            if (!run->stop)
                run->statement->open();
            while (!run->stop && run->statement->fetch())
                run->keys.push_back(run->statement->value(0).toLongLong());
        } catch (const std::exception &e) {
            run->failed = true;
            run->error = ErrorText(e);
        }
        // done, the notification and the quit request all happen under the mutex. The waiting side
        // has therefore either already seen done or already registered its loop before this block
        // runs.
        const std::lock_guard lock(run->mutex);
        run->done = true;
        run->ended.notify_all();
        // The quit is queued, so the loop's own thread delivers it.
        if (run->loop)
            QMetaObject::invokeMethod(run->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    m_run = run;

    QEventLoop loop;
    bool longRun = false;
    {
        std::unique_lock lock(run->mutex);
        // A run that finishes within m_longRunDelay milliseconds never shows the long-run state.
        run->ended.wait_for(lock, std::chrono::milliseconds(m_longRunDelay), [&] { return run->done; });
        if (!run->done) {
            run->loop = &loop;
            longRun = true;
        }
    }
    if (longRun) {
        if (OnLongRun)
            OnLongRun(true);
        // Events are handled while the loop runs, including one that may call interruptOpening.
        loop.exec();
        {
            const std::lock_guard lock(run->mutex);
            run->loop = nullptr;
            // Ended without the run: the program is quitting.
            if (!run->done && m_interrupt == Interrupt::None)
                m_interrupt = Interrupt::Stop;
        }
    }
    // Joins the worker in every case, cancelling it first if it is still running.
    stopRun();
    m_run.reset();
    if (longRun && OnLongRun)
        OnLongRun(false);
    // An interrupt is answered before any stored error is looked at. Restart makes openCursor read
    // the keys again, and Stop raises EAbort.
    switch (std::exchange(m_interrupt, Interrupt::None)) {
    case Interrupt::Restart:
        return false;
    case Interrupt::Stop:
        throw EAbort();
    case Interrupt::None:
        break;
    }
    if (run->failed)
        throw DataError(run->error);
    keys = std::move(run->keys);
    return true;
}

void KeyFirstQuery::stopRun()
{
    // Without a run, or once its thread has been joined, a call returns at once.
    if (!m_run || !m_run->thread.joinable())
        return;
    KeyRun &run = *m_run;
    run.stop = true;
    bool cancelled = false;
    {
        // The engine drops a cancel that comes before the request starts: repeat it until the run ends.
        std::unique_lock lock(run.mutex);
        // A cancel is sent every 20 milliseconds until the worker reports done.
        while (!run.done) {
            run.connection->cancelRunning();
            cancelled = true;
            run.ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return run.done; });
        }
    }
    run.thread.join();
    if (cancelled)
        run.connection->dropPendingCancel();
}

void KeyFirstQuery::interruptOpening(bool reopen)
{
    // Set before the run is stopped, so that readKeysInBackground, once its loop returns, sees
    // Restart or Stop rather than taking the end for a normal finish.
    m_interrupt = reopen ? Interrupt::Restart : Interrupt::Stop;
    stopRun();
}

void KeyFirstQuery::reindex()
{
    m_keyRow.clear();
    m_keyRow.reserve(qsizetype(m_keys.size()));
    // Filled from the last row back, so that for a key present more than once the first row wins:
    // keys 7, 3, 7 map 7 to row 0.
    for (int r = int(m_keys.size()) - 1; r >= 0; --r)
        m_keyRow.insert(m_keys[size_t(r)], r);
}

void KeyFirstQuery::closeCursor()
{
    // The page statement is built from this opening's text, so it is dropped and the next loadRow
    // builds it again.
    m_pageStmt.reset();
    m_pageSql.clear();
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keyRow.clear();
    m_keyRow.squeeze();
    m_heldPages.clear();
    SqlQuery::closeCursor();
}

bool KeyFirstQuery::fetchRow(QByteArray &row)
{
    (void)row;
    return false; // every row is known by its key from the opening on
}

int KeyFirstQuery::countRows()
{
    return int(m_keys.size());
}

QStringList KeyFirstQuery::keyFieldNames() const
{
    return {m_keyField};
}

int KeyFirstQuery::LoadedRowCount() const
{
    // Counts by scanning every buffer.
    int n = 0;
    for (const QByteArray &r : m_rows)
        n += r.isEmpty() ? 0 : 1;
    return n;
}

void KeyFirstQuery::loadRow(int r)
{
    if (r < 0 || size_t(r) >= m_keys.size())
        return;
    // Example with a page size of 100: row 250 lies in page 2, which covers rows 200 to 299 and
    // ends early at the last key.
    const int page = r / m_pageSize;
    const int first = page * m_pageSize;
    const int last = std::min(int(m_keys.size()), first + m_pageSize); // exclusive
    if (!m_pageStmt || m_pageStmt->sql().isEmpty()) {
        QStringList marks;
        for (int i = 0; i < m_pageSize; ++i)
            marks << QStringLiteral("?");
        // Built once per opening from the query's own text without its ORDER BY, since row order
        // comes from m_keys, plus an IN list of m_pageSize marks.
        const QString full = sqltext::setOrderBy(FinalSQL(), QString());
        m_pageSql = sqltext::addWhere(full, m_keyExpr + QStringLiteral(" IN (") + marks.join(QStringLiteral(",")) +
                                                QLatin1Char(')'));
        m_pageStmt = std::make_unique<fb::Statement>(transaction(), m_pageSql);
    }
    fb::Statement &st = *m_pageStmt;
    bindParams(st);
    // The IN marks are taken to be the last m_pageSize placeholders, after the query's own
    // parameters that bindParams sets. Marks past the last key get null, which matches no row.
    const int base = st.placeholderCount() - m_pageSize;
    // A key may appear at several positions; each fetched row with that key fills the next
    // position still waiting for it.
    QHash<qint64, QList<int>> wanted;
    for (int i = 0; i < m_pageSize; ++i) {
        const int row = first + i;
        st.setParamAt(base + i, row < last ? QVariant(m_keys[size_t(row)]) : QVariant());
        if (row < last)
            wanted[m_keys[size_t(row)]].append(row);
    }
    // The oldest pages are unloaded first, emptying their buffers, until there is room for this
    // one.
    while (m_heldPages.size() >= size_t(m_maxPages)) {
        const int old = m_heldPages.front();
        m_heldPages.pop_front();
        for (int i = old * m_pageSize; i < std::min(int(m_keys.size()), (old + 1) * m_pageSize); ++i)
            m_rows[size_t(i)] = QByteArray();
    }
    st.open();
    while (st.fetch()) {
        const std::vector<QVariant> values = statementValues(st);
        // Rows whose keys were not asked for, or whose key has no position left waiting, are
        // skipped.
        auto it = wanted.find(values[size_t(m_keyColumn)].toLongLong());
        if (it == wanted.end() || it->isEmpty())
            continue;
        m_rows[size_t(it->takeFirst())] = layout().pack(values);
    }
    st.close();
    // A key whose row went away since the keys were read: an empty row keeps the place.
    for (int row = first; row < last; ++row)
        if (m_rows[size_t(row)].isEmpty()) {
            // Every column except the key holds a default QVariant.
            std::vector<QVariant> values(size_t(layout().count()));
            values[size_t(m_keyColumn)] = m_keys[size_t(row)];
            m_rows[size_t(row)] = layout().pack(values);
        }
    m_heldPages.push_back(page);
}

int KeyFirstQuery::findRowFast(const std::vector<Field *> &fields, const QVariantList &values, unsigned options)
{
    // Returns -2 when this fast path does not apply: the search is not on exactly the key field,
    // it is a partial match, some key has no row slot, or a row is being edited or inserted.
    if (fields.size() != 1 || values.isEmpty() || (options & PartialKey) || m_keys.size() != m_rows.size() ||
        fields[0]->Kind() != FieldKind::Data || fields[0]->FieldName().compare(m_keyField, Qt::CaseInsensitive) != 0)
        return -2;
    if (State() == DataSetState::Insert || State() == DataSetState::Edit)
        return -2;
    bool ok = false;
    const qint64 key = values[0].toLongLong(&ok);
    // A value that is not an integer, or a null value, is found nowhere.
    if (!ok || values[0].isNull())
        return -1;
    // Gives the first row with that key, through the index that reindex builds.
    return m_keyRow.value(key, -1);
}

void KeyFirstQuery::rowsReordered(const std::vector<int> &order)
{
    // ORDER[i] is the old row shown at position i; a list of any other length is ignored.
    if (order.size() != m_keys.size())
        return;
    std::vector<qint64> keys(m_keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        keys[i] = m_keys[size_t(order[i])];
    m_keys = std::move(keys);
    reindex();
    // Every row was read for the sort; pages no longer match positions.
    m_heldPages.clear();
}

void KeyFirstQuery::dropHeldRows()
{
    dropCache();
    // The keys stay, and every buffer is emptied so rows are loaded again from the engine.
    m_rows.assign(m_keys.size(), QByteArray());
    m_heldPages.clear();
    m_fetchedAll = true;
}

void KeyFirstQuery::RefreshKey(qint64 key)
{
    if (!Active()) {
        Refresh(); // the closed data set's own error
        return;
    }
    // The flag sends refreshRows, which is reached through Refresh, down the single-key path; it
    // is cleared on every exit.
    m_pending = true;
    m_pendingKey = key;
    try {
        Refresh();
    } catch (...) {
        m_pending = false;
        throw;
    }
    m_pending = false;
}

void KeyFirstQuery::refreshRows()
{
    // This path is taken only while every key has a slot. Otherwise, or when no key is pending,
    // the whole key list is read again.
    if (m_pending && m_keys.size() == m_rows.size()) {
        m_pending = false;
        const Parts p = statementParts();
        const bool member = isMember(p, m_pendingKey);
        // Every occurrence of the key is removed first, and the key is put back once, at its
        // place, if the statement still selects it.
        m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), m_pendingKey), m_keys.end());
        if (member) {
            const int at = placeOf(p, m_pendingKey);
            m_keys.insert(m_keys.begin() + at, m_pendingKey);
        }
        reindex();
        // All loaded rows are dropped, so the refreshed row is read anew.
        dropHeldRows();
        return;
    }
    closeCursor();
    dropCache();
    openCursor();
}

bool KeyFirstQuery::isMember(const Parts &p, qint64 key)
{
    // The key is inlined as a number into the key statement without ORDER BY; any returned row
    // means the key still qualifies.
    fb::Statement st(transaction(),
                     sqltext::addWhere(p.keysBare, m_keyExpr + QStringLiteral(" = ") + QString::number(key)));
    bindParams(st);
    st.open();
    const bool found = st.fetch();
    st.close();
    return found;
}

int KeyFirstQuery::placeOf(const Parts &p, qint64 key)
{
    const int n = int(m_keys.size());
    if (n == 0)
        return 0;
    // A sample of the keys first, then the stretch between two samples.
    const int step = (n + 999) / 1000;
    // With one sample per STEP keys, the probe list stays near 1000 entries, under the IN-list
    // limit. Example: 2500 keys give a step of 3 and samples at rows 0, 3, 6 and so on.
    const int before = rankAmong(p, key, 0, n - 1, step);
    // When every key was sampled, or the key comes before the first one, the rank already is the
    // place.
    if (step == 1 || before == 0)
        return before;
    // Worked: with a step of 3 and 5 samples before the key, the key follows row 12 and precedes
    // row 15. Rows 13 and 14 are probed next, and the place is 13 plus the key's rank among them.
    const int first = (before - 1) * step + 1;
    const int last = std::min(n - 1, before * step - 1);
    // An empty stretch means the key goes right after the last sample before it.
    if (first > last)
        return first;
    return first + rankAmong(p, key, first, last, 1);
}

int KeyFirstQuery::rankAmong(const Parts &p, qint64 key, int first, int last, int step)
{
    // The ordered key statement is restricted to KEY and the probed keys. The rank is the number
    // of rows that come before KEY's row, or all of them when KEY is not returned.
    std::vector<qint64> probe{key};
    for (int i = first; i <= last; i += step)
        probe.push_back(m_keys[size_t(i)]);
    fb::Statement st(transaction(),
                     sqltext::addWhere(p.keys, m_keyExpr + QStringLiteral(" IN (") + inList(probe) + QLatin1Char(')')));
    bindParams(st);
    st.open();
    int rank = 0;
    while (st.fetch()) {
        if (st.value(0).toLongLong() == key)
            break;
        ++rank;
    }
    st.close();
    return rank;
}
