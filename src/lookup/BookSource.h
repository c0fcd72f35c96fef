#pragma once
// One public book database asked by ISBN. Each source is a small class behind
// this interface; BookLookup asks them in the order of the settings.
#include "lookup/FoundBook.h"

class BookSource
{
public:
    virtual ~BookSource() = default;
    // The key used in the settings and on the command line.
    virtual QString key() const = 0;
    // The name shown to the user in front of its messages.
    virtual QString displayName() const = 0;
    // Asks for ISBN13. Never throws: a failure is an answer with its reason.
    virtual SourceAnswer lookup(const QString &isbn13) = 0;

protected:
    SourceAnswer answer(const QString &isbn13) const
    {
        SourceAnswer a;
        a.source = key();
        a.isbn = isbn13;
        return a;
    }
    SourceAnswer failed(const QString &isbn13, const QString &why) const
    {
        SourceAnswer a = answer(isbn13);
        a.status = SourceAnswer::Status::Failed;
        a.error = displayName() + QStringLiteral(": ") + why + QLatin1Char('.');
        return a;
    }
};
