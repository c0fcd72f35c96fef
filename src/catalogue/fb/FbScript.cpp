#include "catalogue/fb/FbScript.h"

#include "catalogue/fb/FbApi.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbSqlText.h"
#include "catalogue/fb/FbTransaction.h"

#include <QRegularExpression>

using namespace Firebird;

namespace fb {

namespace {

// Where the blanks and comments in front of STMT end. A plain scan: a
// pattern over thousands of comment lines runs out of the matcher's stack
// and then matches nothing.
qsizetype leadingCommentsEnd(const QString &stmt)
{
    const qsizetype n = stmt.size();
    qsizetype i = 0;
    while (i < n) {
        if (stmt[i].isSpace()) {
            ++i;
        } else if (stmt[i] == QLatin1Char('-') && i + 1 < n && stmt[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = stmt.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (stmt[i] == QLatin1Char('/') && i + 1 < n && stmt[i + 1] == QLatin1Char('*')) {
            const qsizetype close = stmt.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                break; // an unclosed comment is left for the engine to refuse
            i = close + 2;
        } else {
            break;
        }
    }
    return i;
}

// The statement without the comments in front of it.
QString withoutLeadingComments(const QString &stmt)
{
    return stmt.mid(leadingCommentsEnd(stmt));
}

bool startsWithWord(const QString &stmt, const QString &word)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    const QStringList parts = withoutLeadingComments(stmt).split(ws, Qt::SkipEmptyParts);
    return !parts.isEmpty() && parts.first().compare(word, Qt::CaseInsensitive) == 0;
}

// "SET TERM ^ ;" gives "^"; empty when STMT is not a SET TERM.
QString setTermValue(const QString &stmt)
{
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(withoutLeadingComments(stmt));
    return m.hasMatch() ? m.captured(1) : QString();
}

bool isCommentOnly(const QString &stmt)
{
    return leadingCommentsEnd(stmt) == stmt.size();
}

} // namespace

QStringList Script::split(const QString &text)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto flush = [&]() {
        const QString s = cur.trimmed();
        cur.clear();
        if (s.isEmpty() || isCommentOnly(s))
            return;
        const QString newTerm = setTermValue(s);
        if (!newTerm.isEmpty()) {
            term = newTerm;
            return;
        }
        out << s;
    };
    while (i < n) {
        const QChar c = text[i];
        if (const qsizetype end = skipQuotedOrComment(text, i); end != i) {
            cur += text.mid(i, end - i);
            i = end;
        } else if (QStringView(text).mid(i).startsWith(term)) {
            // SET TERM itself always ends with the terminator in force.
            i += term.size();
            flush();
        } else {
            cur += c;
            ++i;
            // A SET TERM line may end with the current terminator; handled above.
        }
    }
    flush();
    return out;
}

void Script::executeImmediate(Transaction &tr, const QString &sql)
{
    api::Status st;
    const QByteArray text = sql.toUtf8();
    tr.connection().handle()->execute(&st, tr.handle(), 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr,
                                      nullptr, nullptr);
    st.check();
}

void Script::run(Transaction &tr, const QString &text, const std::function<void(const QString &)> &before)
{
    for (const QString &stmt : split(text)) {
        if (before)
            before(stmt);
        if (startsWithWord(stmt, QStringLiteral("COMMIT"))) {
            tr.commit();
        } else if (startsWithWord(stmt, QStringLiteral("ROLLBACK"))) {
            tr.rollback();
        } else if (QRegularExpression(QStringLiteral("^\\s*SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|BAIL|ECHO)\\b"),
                                      QRegularExpression::CaseInsensitiveOption)
                       .match(withoutLeadingComments(stmt))
                       .hasMatch()) {
            continue; // isql settings, meaningless here
        } else {
            executeImmediate(tr, stmt);
        }
    }
}

} // namespace fb
