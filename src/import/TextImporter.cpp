/*
 * Runs a delimited-text import in three passes over shared state: the read records, the header
 * list and one mapping entry per column. Load() reads the file and makes the first record the
 * headers. SetChoices() turns each column's chosen entry into an ignored column, an item field or
 * an author role, and counts clashes. Import() needs those choices. It adds one item per data
 * record inside an ImportBatch: it fills fields through assign(), resolves lookup names and
 * authors with LookupResolver, and links authors. It commits once at the end, or rolls back and
 * forgets any inserted lookup names on any exception.
 */
#include "import/TextImporter.h"

#include "browse/logic/RepeatedValues.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "import/ImportBatch.h"
#include "import/ImportDestinations.h"
#include "import/ImportText.h"
#include "import/LookupResolver.h"

#include <QFileInfo>

#include <cmath>
#include <map>
#include <memory>

TextImporter::TextImporter(TArc &arc) : m_arc(arc) {}

TextImporter::LoadResult TextImporter::Load(const QString &path, QChar separator, importtext::Encoding encoding)
{
    // An empty path or a directory returns before any state is touched, so the previous file stays
    // loaded.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return LoadResult::FileNotFound;
    m_separator = separator;
    m_mapping.clear();
    m_headers.clear();
    // The old records are dropped before reading, so if ReadRecords throws, no headers or records
    // of the previous file are left behind.
    m_text = {};
    m_text = importtext::ReadRecords(path, separator, encoding);
    if (!m_text.records.isEmpty())
        m_headers = importtext::SplitLine(importtext::TrimLine(m_text.records.first(), separator), separator);
    // A file holding only a header line has LineCount() 0 and gives NoData.
    if (m_headers.isEmpty() || LineCount() == 0)
        return LoadResult::NoData;
    for (const QString &h : m_headers)
        m_mapping.push_back({h, QString(), 0, 0, 0});
    return LoadResult::Loaded;
}

QStringList TextImporter::Row(int i) const
{
    // Index i + 1 skips the header record.
    QStringList values =
        importtext::SplitLine(importtext::TrimLine(m_text.records.at(i + 1), m_separator), m_separator);
    // Short records are padded with empty texts, so Import() can read values[c] for every mapped
    // column. Longer records are not cut.
    while (values.size() < m_headers.size())
        values << QString();
    return values;
}

int TextImporter::roleId(const QString &descr) const
{
    // Read now: the role may have gone since the choices were built.
    fb::Statement st(m_arc.TransFB, QStringLiteral("SELECT ID FROM TIPOAUT WHERE DESCR = :DESCR"));
    st.setParam(QStringLiteral("DESCR"), descr);
    st.open();
    // -1 when no role has that description any more.
    return st.fetch() ? st.value(0).toInt() : -1;
}

TextImporter::MappingResult TextImporter::SetChoices(const QStringList &choices)
{
    Aborted = false;
    for (TDestinationField &d : m_mapping)
        d.SameFieldCount = 0;
    for (size_t i = 0; i < m_mapping.size(); ++i) {
        TDestinationField &d = m_mapping[i];
        // Columns beyond the end of CHOICES count as nothing chosen.
        const QString choice = int(i) < choices.size() ? choices[int(i)] : QString();
        if (choice.isEmpty() || choice == importdest::Ignore) {
            d.FieldName.clear();
            d.Kind = -1;
        } else if (choice.startsWith(importdest::RolePrefix)) {
            d.Kind = 1;
            // The one-character prefix is dropped, leaving the role's description.
            d.FieldName = choice.mid(1);
            d.AuthorType = roleId(d.FieldName);
            if (d.AuthorType < 0)
                Abort();
        } else {
            d.Kind = 0;
            d.FieldName = choice;
        }
    }
    bool same = false;
    for (TDestinationField &d : m_mapping) {
        if (d.Kind != 0)
            continue;
        // The count includes the entry itself, so a field chosen once gets 1. If two columns both
        // choose ISBN, each gets 2 and the result is SameField.
        for (const TDestinationField &o : m_mapping)
            if (o.Kind == 0 && o.FieldName == d.FieldName)
                ++d.SameFieldCount;
        // The loop does not stop at the first clash, so every entry's count is filled.
        same = same || d.SameFieldCount > 1;
    }
    return same ? MappingResult::SameField : MappingResult::Accepted;
}

namespace {

bool readYesNo(const QString &value, bool *yes)
{
    static const QStringList yesTexts = {QStringLiteral("sì"),   QStringLiteral("si"),   QStringLiteral("s"),
                                         QStringLiteral("vero"), QStringLiteral("true"), QStringLiteral("1"),
                                         QStringLiteral("yes"),  QStringLiteral("x")};
    static const QStringList noTexts = {QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("falso"),
                                        QStringLiteral("false"), QStringLiteral("0")};
    // The text is trimmed and case-folded, so " Sì " and "SÌ" both match "sì".
    const QString t = value.trimmed().toCaseFolded();
    if (yesTexts.contains(t))
        *yes = true;
    else if (noTexts.contains(t))
        *yes = false;
    else
        return false;
    return true;
}

// Puts the text VALUE of a file into the item field F.
void assign(Field &f, const QString &value, LookupResolver *lookup)
{
    if (lookup) {
        // For a lookup column the field gets the row ID, not the text. resolve() may insert a new
        // lookup row for this.
        f.SetAsInteger(lookup->resolve(value));
        return;
    }
    if (auto *yesNo = dynamic_cast<TIntBoolField *>(&f)) {
        bool yes = false;
        if (readYesNo(value, &yes))
            yesNo->SetAsBoolean(yes);
        else
            yesNo->SetAsString(value.trimmed()); // its own display texts, or its error
        return;
    }
    if (dynamic_cast<TListField *>(&f)) {
        f.SetAsVariant(value.trimmed()); // display texts, any case
        return;
    }
    // Only fields that are neither lookups, yes/no nor list fields reach this point.
    switch (f.DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: {
        double d = 0;
        // The untrimmed text is quoted in the message, so the user sees exactly what the file
        // held.
        if (!importtext::ReadNumber(value, &d))
            throw DataError(QStringLiteral("\"%1\" non è un numero").arg(value));
        if (f.DataType() == FieldType::Float) {
            f.SetAsFloat(d);
        } else {
            // Above 9.0e15 a double no longer holds every integer exactly, because 2^53 is about
            // 9.007e15. A value read as 12.5 is refused for an integer field, while 12.0 is stored
            // as 12.
            if (d != std::floor(d) || std::abs(d) > 9.0e15)
                throw DataError(QStringLiteral("\"%1\" non è un numero intero").arg(value));
            f.SetAsVariant(qint64(d));
        }
        return;
    }
    case FieldType::String:
        // A size of 0 or less skips the check. The length counts any blanks around the value,
        // because it is not trimmed.
        if (f.Size() > 0 && value.size() > f.Size())
            throw DataError(QStringLiteral("più di %1 caratteri").arg(f.Size()));
        f.SetAsString(value);
        return;
    default:
        f.SetAsVariant(value);
    }
}

QString where(int line, const QString &column)
{
    return column.isEmpty() ? QStringLiteral("riga %1: ").arg(line)
                            : QStringLiteral("riga %1, colonna %2: ").arg(line).arg(column);
}

} // namespace

int TextImporter::Import(const RepeatDefaults *repeat)
{
    Aborted = false;
    // A mapping that pass 2 did not complete imports nothing.
    if (m_mapping.empty())
        Abort();
    // Ignored columns have Kind -1 and pass. An entry Load() made that SetChoices() never set
    // still has Kind 0 with an empty name, and stops the import here.
    for (const TDestinationField &d : m_mapping)
        if ((d.Kind == 0 && d.FieldName.isEmpty()) || (d.Kind == 1 && d.AuthorType < 0))
            Abort();
    TArc &arc = m_arc;
    SqlTable &item = arc.TLibri;
    SqlTable &links = arc.TAutoriLibri;
    // The batch covers the browse list, the items and the author links, and is committed or rolled
    // back once for the whole file.
    ImportBatch batch(arc, {&arc.Varnok, &item, &links});
    LookupResolver authors(arc.TransFB, QStringLiteral("AUTORI"), QStringLiteral("NOME"), true);
    // Columns carrying a lookup value's name, by table.
    std::map<QString, std::unique_ptr<LookupResolver>> lookups;
    // Both vectors are indexed like the mapping, with null for columns that are not item fields or
    // that hold no lookup.
    std::vector<LookupResolver *> columnLookup(m_mapping.size(), nullptr);
    std::vector<Field *> columnField(m_mapping.size(), nullptr);
    for (size_t c = 0; c < m_mapping.size(); ++c) {
        if (m_mapping[c].Kind != 0)
            continue;
        columnField[c] = &item.FieldByName(m_mapping[c].FieldName);
        const importdest::LookupColumn l = importdest::LookupOf(m_mapping[c].FieldName);
        if (l.table.isEmpty())
            continue;
        // There is one resolver per table. Two columns naming the same table share it, so a name
        // the first column inserted is found by the second.
        auto &r = lookups[l.table];
        if (!r)
            r = std::make_unique<LookupResolver>(arc.TransFB, l.table, l.nameColumn, l.markChanged);
        columnLookup[c] = r.get();
    }
    const auto discardLookups = [&] {
        authors.discard();
        for (auto &[table, r] : lookups)
            r->discard();
    };
    const int lines = LineCount();
    try {
        for (int i = 0; i < lines; ++i) {
            const QStringList values = Row(i);
            const int fileLine = FileLine(i);
            QString column;
            try {
                // The new item is posted once with the placeholder title and then put back into
                // edit. If no column fills TITOLO, the item keeps "_".
                item.Append();
                item.FieldByName(QStringLiteral("TITOLO")).SetAsString(QStringLiteral("_"));
                item.Post();
                item.Edit();
                // The repeated values are applied before the file's values, so a non-empty column
                // for the same field overwrites them.
                if (repeat)
                    ApplyRepeatedValues(arc, *repeat);
                for (size_t c = 0; c < m_mapping.size(); ++c) {
                    const QString &v = values[int(c)];
                    // Empty values are skipped, so the field keeps its repeated or default value.
                    // Values of only blanks are not skipped here, unlike author columns.
                    if (m_mapping[c].Kind == 0 && !v.isEmpty()) {
                        column = m_mapping[c].SourceName;
                        assign(*columnField[c], v, columnLookup[c]);
                    }
                }
                for (size_t c = 0; c < m_mapping.size(); ++c) {
                    const QString &v = values[int(c)];
                    if (m_mapping[c].Kind != 1 || v.trimmed().isEmpty())
                        continue;
                    column = m_mapping[c].SourceName;
                    const int author = authors.resolve(v);
                    links.Append();
                    links.FieldByName(QStringLiteral("AUTORE")).SetAsInteger(author);
                    links.FieldByName(QStringLiteral("TIPO")).SetAsInteger(m_mapping[c].AuthorType);
                    links.Post();
                }
                // The column is cleared so that an error from the final Post is reported with the
                // line only.
                column.clear();
                item.Post();
            } catch (const EAbort &) {
                // An abort is passed on unchanged, so the caller can tell it from a data error.
                throw;
            } catch (const std::exception &e) {
                throw DataError(where(fileLine, column) + ErrorText(e));
            }
            if (OnLine)
                OnLine(i);
            // Pending events run every 50 lines; that is how an Interrompi click can set Aborted
            // while this loop runs.
            if ((i + 1) % PumpEvery == 0)
                eventPump().pump();
            // The flag is read after the pump, so a stop request takes effect after the current
            // line is posted.
            if (Aborted)
                Abort();
        }
        // Nothing is committed until every line has been posted.
        batch.commit();
    } catch (...) {
        batch.rollback();
        discardLookups();
        throw;
    }
    // The count includes empty records, because LineCount() does.
    return lines;
}
