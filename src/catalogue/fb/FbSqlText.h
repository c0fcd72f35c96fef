#pragma once
// Reading SQL text: where a quoted string or a comment starting at a
// position ends, for every scanner of statements (parameters, scripts,
// WHERE and ORDER BY editing).
#include <QString>
#include <QVariant>

namespace fb {

// When SQL at POS starts a '...' or "..." string (doubled quotes inside),
// a -- comment or a /* */ comment: the position just after it (the end of
// the text when unterminated; a -- comment ends before its line break).
// Otherwise POS itself.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype pos);

// Integer-typed values of every width (booleans not included).
bool isIntegralValue(const QVariant &v);

} // namespace fb
