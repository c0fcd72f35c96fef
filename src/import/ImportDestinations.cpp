/*
 * Builds the list of targets a text-import column can be assigned to, and the helpers around it.
 * Choices takes the item table's fields that pass Offered, which applies the commerce check and a
 * star-delimited exclusion string. It adds one prefixed entry per author role, sorts the list and
 * puts the ignore entry first. Caption and Preselect map those entries to display text and to a
 * header's index, and LookupOf tells which fields carry a lookup value's name.
 */
#include "import/ImportDestinations.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"

#include <QHash>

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
    // The name is upper-cased and searched with a star before it, so it matches any listed entry
    // it begins: "AUT" finds "*AUTORI" and is left out, "CLINGUA" matches both its own entry and
    // CLINGUA_ORIG, and an empty name finds a bare star and is left out too.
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
    // Roles with an empty description are skipped, so no choice is the bare prefix.
    for (const QString &role : arc.AuthorRoleNames)
        if (!role.isEmpty())
            list << RolePrefix + role;
    // The stable sort keeps entries that are equal ignoring case in the order they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Prepended after sorting, so the ignore entry is at index 0 wherever it would sort.
    list.prepend(Ignore);
    return list;
}

QString Caption(const QString &choice)
{
    // The one-character prefix is dropped: "_X" shows as "AUTORI: X".
    if (choice.startsWith(RolePrefix))
        return QStringLiteral("AUTORI: ") + choice.mid(1);
    // The browse grid's captions where they differ from the field's name.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("NUMCOLL"), QStringLiteral("NUM")},
        {QStringLiteral("ANNOORIG"), QStringLiteral("ANNO ORIG")},
        {QStringLiteral("VENDICHI"), QStringLiteral("ACQUIRENTE")},
        {QStringLiteral("VENDIDATA"), QStringLiteral("VENDUTO")},
        {QStringLiteral("COMPRADOVE"), QStringLiteral("ACQUISTO A")},
        {QStringLiteral("COMPRADATA"), QStringLiteral("COMPRATO")},
        {QStringLiteral("COMPRAPREZZO"), QStringLiteral("COSTO")},
        {QStringLiteral("NUMSUPP"), QStringLiteral("N SUPP")},
        {QStringLiteral("ALTEZZA"), QStringLiteral("ALT.")},
        {QStringLiteral("LARGHEZZA"), QStringLiteral("LARG.")},
    };
    // The lookup is case-sensitive, so it expects the upper-case names Choices produces; any other
    // choice shows as itself.
    return captions.value(choice, choice);
}

int Preselect(const QStringList &choices, const QString &header)
{
    // The first match wins; with a list from Choices, a header reading "(ignora)" in any case
    // selects index 0.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

LookupColumn LookupOf(const QString &field)
{
    const QString f = field.toUpper();
    const auto nome = QStringLiteral("NOME");
    // The field is upper-cased first, so "editore" matches too; both language fields share one
    // table.
    if (f == QLatin1String("EDITORE"))
        return {QStringLiteral("EDITORI"), nome, true};
    if (f == QLatin1String("COLLANA"))
        return {QStringLiteral("COLLANE"), nome, true};
    if (f == QLatin1String("CATEGORIA"))
        return {QStringLiteral("CATEGORIE"), nome, true};
    if (f == QLatin1String("LINGUA") || f == QLatin1String("LINGUA_ORIG"))
        return {QStringLiteral("LINGUE"), nome, true};
    if (f == QLatin1String("FORMATO"))
        return {QStringLiteral("FORMATI"), nome, false};
    if (f == QLatin1String("SUPPORTO"))
        return {QStringLiteral("SUPPORTI"), nome, false};
    if (f == QLatin1String("AUDIO"))
        return {QStringLiteral("TIPOAUDIO"), nome, false};
    // The empty table tells callers the field holds no lookup key.
    return {QString(), QString(), false};
}

} // namespace importdest
