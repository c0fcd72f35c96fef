#include "import/ImportDestinations.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"

#include <algorithm>

namespace importdest {

namespace {

// Keys, links, texts and the lookup twins of key columns are never imported;
// a name that is the start of a listed one is left out as well.
const QString kExcluded = QStringLiteral(
    "*ID*CAUTORI*AUTORI*MODIFICATO*TESTO*UTENTE*NOTE*CLINGUA*CLINGUA_ORIG*CCATEGORIA*CEDITORE*CCOLLANA*CCONTO*DATAMOD*"
    "CFORMATO*CSUPPORTO*CAUDIO*");

} // namespace

bool Offered(const QString &name)
{
    if (IsCommerceField(name))
        return false;
    return !kExcluded.contains(QLatin1Char('*') + name.toUpper());
}

QStringList Choices(TArc &arc)
{
    QStringList list;
    for (const Field *f : arc.TLibri.Fields()) {
        // A read-only lookup (the discount) has no column to store into.
        if (f->Kind() != FieldKind::Data && f->ReadOnly())
            continue;
        if (Offered(f->FieldName()))
            list << f->FieldName().toUpper();
    }
    for (const QString &role : arc.AuthorRoleNames)
        if (!role.isEmpty())
            list << RolePrefix + role;
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list.prepend(Ignore);
    return list;
}

int Preselect(const QStringList &choices, const QString &header)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace importdest
