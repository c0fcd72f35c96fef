#pragma once
// Errors of the data layer, and the silent abort that cancels an operation
// from an event handler without a message.
#include <QString>
#include <exception>
#include <stdexcept>

class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Thrown by Abort(): callers and the message loop drop it without a message.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

// The text of any error the data layer lets through (engine, data layer or other).
QString ErrorText(const std::exception &e);
