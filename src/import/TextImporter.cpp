#include "import/TextImporter.h"

#include "browse/logic/RepeatedValues.h"
#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "import/ImportBatch.h"
#include "import/ImportDestinations.h"
#include "import/ImportText.h"
#include "import/LookupResolver.h"

#include <QFileInfo>

TextImporter::TextImporter(TArc &arc) : m_arc(arc) {}

TextImporter::LoadResult TextImporter::Load(const QString &path, QChar separator)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return LoadResult::FileNotFound;
    m_separator = separator;
    m_lines = importtext::ReadLines(path);
    m_headers = m_lines.isEmpty() ? QStringList()
                                  : importtext::SplitLine(importtext::TrimLine(m_lines.first(), separator), separator);
    m_mapping.clear();
    if (m_headers.isEmpty() || LineCount() == 0)
        return LoadResult::NoData;
    for (const QString &h : m_headers)
        m_mapping.push_back({h, QString(), 0, 0, 0});
    return LoadResult::Loaded;
}

QStringList TextImporter::Row(int i) const
{
    QStringList values = importtext::SplitLine(importtext::TrimLine(m_lines.at(i + 1), m_separator), m_separator);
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
    return st.fetch() ? st.value(0).toInt() : -1;
}

TextImporter::MappingResult TextImporter::SetChoices(const QStringList &choices)
{
    Aborted = false;
    for (TDestinationField &d : m_mapping)
        d.SameFieldCount = 0;
    for (size_t i = 0; i < m_mapping.size(); ++i) {
        TDestinationField &d = m_mapping[i];
        const QString choice = int(i) < choices.size() ? choices[int(i)] : QString();
        if (choice.isEmpty() || choice == importdest::Ignore) {
            d.FieldName.clear();
            d.Kind = -1;
        } else if (choice.startsWith(importdest::RolePrefix)) {
            d.Kind = 1;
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
        for (const TDestinationField &o : m_mapping)
            if (o.Kind == 0 && o.FieldName == d.FieldName)
                ++d.SameFieldCount;
        same = same || d.SameFieldCount > 1;
    }
    return same ? MappingResult::SameField : MappingResult::Accepted;
}

int TextImporter::Import(const RepeatDefaults *repeat)
{
    Aborted = false;
    // A mapping that pass 2 did not complete imports nothing.
    if (m_mapping.empty())
        Abort();
    for (const TDestinationField &d : m_mapping)
        if ((d.Kind == 0 && d.FieldName.isEmpty()) || (d.Kind == 1 && d.AuthorType < 0))
            Abort();
    TArc &arc = m_arc;
    SqlTable &item = arc.TLibri;
    SqlTable &links = arc.TAutoriLibri;
    ImportBatch batch(arc, {&arc.Varnok, &item, &links});
    LookupResolver authors(arc.TransFB, QStringLiteral("AUTORI"), QStringLiteral("NOME"), true);
    const int lines = LineCount();
    try {
        for (int i = 0; i < lines; ++i) {
            const QStringList values = Row(i);
            item.Append();
            item.FieldByName(QStringLiteral("TITOLO")).SetAsString(QStringLiteral("_"));
            item.Post();
            item.Edit();
            if (repeat)
                ApplyRepeatedValues(arc, *repeat);
            for (size_t c = 0; c < m_mapping.size(); ++c) {
                const QString &v = values[int(c)];
                if (m_mapping[c].Kind == 0 && !v.isEmpty())
                    item.FieldByName(m_mapping[c].FieldName).SetAsVariant(v);
            }
            for (size_t c = 0; c < m_mapping.size(); ++c) {
                const QString &v = values[int(c)];
                if (m_mapping[c].Kind != 1 || v.isEmpty())
                    continue;
                const int author = authors.resolve(v);
                links.Append();
                links.FieldByName(QStringLiteral("AUTORE")).SetAsInteger(author);
                links.FieldByName(QStringLiteral("TIPO")).SetAsInteger(m_mapping[c].AuthorType);
                links.Post();
            }
            item.Post();
            if (OnLine)
                OnLine(i);
            if ((i + 1) % PumpEvery == 0)
                eventPump().pump();
            if (Aborted)
                Abort();
        }
        batch.commit();
    } catch (...) {
        batch.rollback();
        authors.discard();
        throw;
    }
    return lines;
}
