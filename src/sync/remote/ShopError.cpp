/*
 * Keeps the text both as a QString and, for what(), as a standard string.
 */
#include "sync/remote/ShopError.h"

ShopError::ShopError(const QString &text, int code, int statementIndex)
    : std::runtime_error(text.toStdString()), m_text(text), m_code(code),
      m_statementIndex(statementIndex)
{
}
