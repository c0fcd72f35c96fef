/*
 * Reads the open item's current values and writes the chosen found values into it. apply() puts
 * the item in edit, sets its own columns first, then links authors and adds the cover, collecting
 * Italian problem lines instead of stopping. Name tables for authors, publishers, series and
 * languages load on first use and stay cached until forgetNames(). Names inserted here are added
 * to the cache so later finds see them.
 */
#include "lookup/ItemFiller.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/CoverImages.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "lookup/CoverStore.h"

#include <QFile>
#include <QSet>

namespace {

const QString kTitolo = QStringLiteral("TITOLO");

QString fieldText(const DataSet &ds, const char *name)
{
    // A null column reads as empty text; other values are trimmed.
    const Field &f = ds.FieldByName(QString::fromLatin1(name));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

int fieldId(const DataSet &ds, const char *name)
{
    const Field &f = ds.FieldByName(QString::fromLatin1(name));
    return f.IsNull() ? 0 : f.AsInteger();
}

// Text cut to the column's size, so a long found value cannot make the save fail.
QString fit(const QString &text, int size)
{
    // The text is cut before trimming, so the result is never longer than size.
    return text.left(size).trimmed();
}

} // namespace

ItemFiller::ItemFiller(TArc &arc) : m_arc(arc) {}

ItemFiller::~ItemFiller() = default;

void ItemFiller::forgetNames()
{
    m_authors.reset();
    m_publishers.reset();
    m_series.reset();
    m_languages.reset();
}

LookupNames &ItemFiller::names(LookupNames::Table table)
{
    // The slot starts on authors, so the Autori case needs no assignment.
    std::optional<LookupNames> *slot = &m_authors;
    switch (table) {
    case LookupNames::Table::Autori:
        break;
    case LookupNames::Table::Editori:
        slot = &m_publishers;
        break;
    case LookupNames::Table::Collane:
        slot = &m_series;
        break;
    case LookupNames::Table::Lingue:
        slot = &m_languages;
        break;
    }
    // Each table is built from the archive on first use, then reused until forgetNames().
    if (!*slot)
        slot->emplace(m_arc, table);
    return **slot;
}

int ItemFiller::roleCode(const QString &roleName) const
{
    const qsizetype at = m_arc.AuthorRoleNames.indexOf(roleName, Qt::CaseInsensitive);
    // The role code is the name's index in AuthorRoleNames. An unknown name gives 0, the same code
    // as the first name in the list.
    return at < 0 ? 0 : int(at);
}

ItemValues ItemFiller::current()
{
    ItemValues v;
    SqlTable &item = m_arc.TLibri;
    if (!item.Active() || item.IsEmpty())
        return v;
    v.title = fieldText(item, "TITOLO");
    if (v.title == QLatin1String("_"))
        v.title.clear(); // the placeholder of a new item
    v.publisher = names(LookupNames::Table::Editori).name(fieldId(item, "EDITORE"));
    v.series = names(LookupNames::Table::Collane).name(fieldId(item, "COLLANA"));
    v.language = names(LookupNames::Table::Lingue).name(fieldId(item, "LINGUA"));
    v.number = fieldText(item, "NUMCOLL");
    v.year = fieldText(item, "ANNO");
    const Field &pages = item.FieldByName(QStringLiteral("DURATA"));
    // DURATA holds the page count; a null or zero value leaves pages empty.
    if (!pages.IsNull() && pages.AsFloat() > 0)
        v.pages = QString::number(pages.AsFloat());
    SqlTable &links = m_arc.TAutoriLibri;
    if (links.Active()) {
        for (links.First(); !links.Eof(); links.Next()) {
            const QString name = names(LookupNames::Table::Autori).name(fieldId(links, "AUTORE"));
            const int role = fieldId(links, "TIPO");
            const QString roleName = m_arc.AuthorRoleNames.value(role);
            // Role 0, or a role without a name, shows the bare name; other roles show "Name
            // (traduttore)".
            v.authors.append(role == 0 || roleName.isEmpty() ? name
                                                             : QStringLiteral("%1 (%2)").arg(name, roleName.toLower()));
        }
    }
    v.hasImages = m_arc.TImmagini.Active() && !m_arc.TImmagini.IsEmpty();
    return v;
}

QString ItemFiller::applyAuthors(const ProposedField &row)
{
    ItemCommands cmd(m_arc);
    LookupNames &authors = names(LookupNames::Table::Autori);
    QSet<int> linked;
    SqlTable &links = m_arc.TAutoriLibri;
    // IDs already linked are gathered first. This way an author already on the item is not added
    // again, even when the found list repeats a name.
    if (links.Active())
        for (links.First(); !links.Eof(); links.Next())
            linked.insert(fieldId(links, "AUTORE"));
    QStringList missed;
    for (const FoundAuthor &a : row.authors) {
        const QString name = fit(a.name, 100);
        const int role = roleCode(a.role);
        int id = authors.find(name);
        if (id > 0 && linked.contains(id))
            continue;
        bool ok = false;
        if (id > 0) {
            ok = cmd.AddAuthor(id, role);
        } else {
            ok = cmd.InsertNewAuthor(name, role);
            if (ok) {
                // The new author's ID is read from TAutoriAux and cached, so a later row or call
                // finds the name.
                id = m_arc.TAutoriAux.FieldByName(QStringLiteral("ID")).AsInteger();
                authors.add(id, name);
            }
        }
        if (ok)
            linked.insert(id);
        else
            missed.append(name);
    }
    return missed.isEmpty() ? QString()
                            : QStringLiteral("Autori non aggiunti: %1.").arg(missed.join(QStringLiteral("; ")));
}

QString ItemFiller::applyLookup(const ProposedField &row)
{
    using Kind = ProposedField::Kind;
    const bool publisher = row.kind == Kind::Publisher;
    const LookupNames::Table table = publisher ? LookupNames::Table::Editori : LookupNames::Table::Collane;
    const QString field = publisher ? QStringLiteral("EDITORE") : QStringLiteral("COLLANA");
    const QString name = fit(row.value, 100);
    LookupNames &known = names(table);
    ItemCommands cmd(m_arc);
    // A known name only sets the item's column. An unknown one goes through NewLookupValue, and
    // its ID is then read back from the item's column and cached.
    if (const int id = known.find(name); id > 0) {
        cmd.EnsureEdit();
        m_arc.TLibri.FieldByName(field).SetAsInteger(id);
        return {};
    }
    if (!cmd.NewLookupValue(publisher ? ItemCommands::Lookup::Editore : ItemCommands::Lookup::Collana, name))
        return QStringLiteral("%1 \"%2\" non inserito.").arg(row.label, name);
    known.add(m_arc.TLibri.FieldByName(field).AsInteger(), name);
    return {};
}

QString ItemFiller::applyCover(const ProposedField &row, const QString &isbn13)
{
    CoverStore store(prefs().CopertinePathAbs);
    const QString path = store.download(row.value, isbn13);
    if (path.isEmpty())
        return store.error();
    // A downloaded cover that cannot be attached is deleted, so no unused file is left in the
    // covers folder.
    if (CoverImages(m_arc).AddImage(path) < 0) {
        QFile::remove(path);
        return QStringLiteral("Copertina scaricata ma non aggiunta al libro.");
    }
    return {};
}

QStringList ItemFiller::apply(const QList<ProposedField> &rows, const QString &isbn13)
{
    using Kind = ProposedField::Kind;
    QStringList problems;
    ItemCommands cmd(m_arc);
    // The item is put in edit once, before any column is set.
    cmd.EnsureEdit();
    SqlTable &item = m_arc.TLibri;
    const auto note = [&problems](const QString &line) {
        if (!line.isEmpty())
            problems.append(line);
    };
    for (const ProposedField &row : rows) {
        if (!row.ticked)
            continue;
        // A field that throws adds a line, and the loop goes on with the next row.
        try {
            switch (row.kind) {
            case Kind::Title:
                item.FieldByName(kTitolo).SetAsString(fit(row.value, 200));
                break;
            case Kind::Number:
                item.FieldByName(QStringLiteral("NUMCOLL")).SetAsString(fit(row.value, 8));
                break;
            case Kind::Year:
                item.FieldByName(QStringLiteral("ANNO")).SetAsString(fit(row.value, 8));
                break;
            case Kind::Pages:
                item.FieldByName(QStringLiteral("DURATA")).SetAsFloat(row.pages);
                break;
            case Kind::Language:
                // Languages are never created here: an unknown name is reported, and the column
                // keeps its old value.
                if (const int id = names(LookupNames::Table::Lingue).find(row.value); id > 0)
                    item.FieldByName(QStringLiteral("LINGUA")).SetAsInteger(id);
                else
                    note(QStringLiteral("Lingua \"%1\" non presente in archivio: non impostata.").arg(row.value));
                break;
            case Kind::Publisher:
            case Kind::Series:
                note(applyLookup(row));
                break;
            case Kind::Authors:
            case Kind::Cover:
                break; // after the item's own fields, which they do not touch
            }
        } catch (const std::exception &e) {
            note(QStringLiteral("%1 non impostato: %2").arg(row.label, QString::fromUtf8(e.what())));
        }
    }
    // The second pass handles authors and the cover after the item's own columns, in row order.
    for (const ProposedField &row : rows) {
        if (!row.ticked)
            continue;
        if (row.kind == Kind::Authors)
            note(applyAuthors(row));
        else if (row.kind == Kind::Cover)
            note(applyCover(row, isbn13));
    }
    cmd.EnsureEdit();
    return problems;
}
