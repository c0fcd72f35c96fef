#pragma once
// Errors of the catalogue database: the engine's full message text.
#include <QString>
#include <stdexcept>

namespace fb {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text, int sqlCode = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_sqlCode(sqlCode)
    {
    }
    QString text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }

private:
    QString m_text;
    int m_sqlCode;
};

} // namespace fb
