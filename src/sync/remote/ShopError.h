#pragma once
// A failure talking to the shop (SQL server, tunnel or FTP). Its text is the
// server's own where there is one, so the log shows what the server said.
#include <QString>

#include <stdexcept>

class ShopError : public std::runtime_error
{
public:
    explicit ShopError(const QString &text, int code = 0, int statementIndex = -1);

    QString text() const { return m_text; }
    // Server error number (MySQL errno, FTP or HTTP reply code), 0 when none.
    int code() const { return m_code; }
    // Position of the failing statement in a batch, -1 when not known.
    int statementIndex() const { return m_statementIndex; }

private:
    QString m_text;
    int m_code;
    int m_statementIndex;
};
