#pragma once
// What a column of a text import can be assigned to: item fields and author
// roles, as one sorted choice list headed by "(ignora)".
#include <QString>
#include <QStringList>

class TArc;

namespace importdest {

inline const QString Ignore = QStringLiteral("(ignora)");
// Author-role choices are the role's description behind this prefix.
inline constexpr QChar RolePrefix = QLatin1Char('_');

// The item table's fields (upper case, without the excluded and, outside
// commerce mode, the commerce fields, and without read-only lookups that
// could store nothing) and "_" + each author role, sorted ignoring case,
// "(ignora)" first. The data module must be open.
QStringList Choices(TArc &arc);
// Whether the item field NAME is offered.
bool Offered(const QString &name);
// What the window shows for the choice CHOICE: the browse grid's caption of
// the field ("ACQUIRENTE" for VENDICHI), "AUTORI: " + the role for a role.
QString Caption(const QString &choice);
// Index in CHOICES of the entry equal to HEADER ignoring case; -1 when none.
int Preselect(const QStringList &choices, const QString &header);

// An item field that holds a lookup value's key: a column assigned to it
// carries the value's name, found ignoring case or stored when missing.
struct LookupColumn
{
    QString table;      // empty: FIELD is no lookup key
    QString nameColumn; // the table's text column
    bool markChanged;   // new rows marked for the shop, as the table's own save rule does
};
LookupColumn LookupOf(const QString &field);

} // namespace importdest
