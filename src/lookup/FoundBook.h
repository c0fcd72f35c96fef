#pragma once
// What one book source answered for one ISBN: the book's data, "not found",
// or the one Italian line that says why the source failed.
#include <QJsonObject>
#include <QList>
#include <QString>

struct FoundAuthor
{
    QString name;
    // The catalogue's role name in lower case ("autore", "traduttore", ...).
    QString role = QStringLiteral("autore");
    bool operator==(const FoundAuthor &) const = default;
};

struct FoundBook
{
    QString title;
    QString subtitle;
    QList<FoundAuthor> authors;
    QString publisher;
    QString year;
    int pages = 0;    // 0: not known
    QString language; // ISO 639-2 code ("ita"), as the source gives it turned to three letters
    QString series;
    QString number;
    QString cover; // http(s) address of a cover picture
    QString description;

    // The title as the item stores it: title and subtitle joined as a library
    // catalogue writes them.
    QString fullTitle() const;
};

struct SourceAnswer
{
    enum class Status { Found, NotFound, Failed };
    QString source; // the source's key ("openlibrary", "google", "sbn")
    QString isbn;   // the 13-digit ISBN asked for
    Status status = Status::NotFound;
    FoundBook book;
    QString error; // Failed: one line in Italian, the source's name in front

    bool found() const { return status == Status::Found; }
    // The object varnok-cli lookup --json prints for this answer.
    QJsonObject toJson() const;
};
