#pragma once
// The delimited-text import without widgets: the file's lines, the columns'
// destinations and the import of every data line as a new item. The whole
// import is one unit: the catalogue holds either every line of the file or
// nothing of it.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TArc;
struct RepeatDefaults;

struct TDestinationField
{
    QString SourceName;     // the column's header text
    QString FieldName;      // item field, or author role without "_"; empty when ignored
    int Kind = 0;           // -1 ignored, 0 item field, 1 author role
    int AuthorType = 0;     // TIPOAUT.ID when Kind is 1
    int SameFieldCount = 0; // columns choosing the same item field
};
using ADestinationField = std::vector<TDestinationField>;

class TextImporter
{
public:
    enum class LoadResult { Loaded, FileNotFound, NoData };
    enum class MappingResult { Accepted, SameField };

    explicit TextImporter(TArc &arc);

    // Pass 1: reads the file split by SEPARATOR. The mapping gets one entry per
    // header field. Other errors (an unreadable file) are thrown.
    LoadResult Load(const QString &path, QChar separator);
    QChar Separator() const { return m_separator; }
    const QStringList &Headers() const { return m_headers; }
    int ColumnCount() const { return int(m_headers.size()); }
    // Lines after the header, the empty ones included.
    int LineCount() const { return m_lines.isEmpty() ? 0 : int(m_lines.size()) - 1; }
    // Data line I (0-based) trimmed, split and padded to the column count.
    QStringList Row(int i) const;

    // Pass 2: each column's chosen entry of the choice list (empty: nothing
    // chosen). Throws EAbort when an author role no longer exists.
    MappingResult SetChoices(const QStringList &choices);
    const ADestinationField &Mapping() const { return m_mapping; }

    // Pass 3: every data line becomes an item; returns how many. On an error
    // or an abort nothing of the file stays in the catalogue and the error is
    // thrown (EAbort for an abort). REPEAT, when given, is applied to each item.
    int Import(const RepeatDefaults *repeat);
    // Empties the mapping (after pass 3).
    void ClearMapping() { m_mapping.clear(); }

    // Set while a pass runs to stop it after the current line.
    bool Aborted = false;
    // Called after each line of passes 2 and 3 (before the abort test).
    std::function<void(int line)> OnLine;
    // Pending window messages run every this many lines.
    static constexpr int PumpEvery = 50;

private:
    int roleId(const QString &descr) const;

    TArc &m_arc;
    QChar m_separator = QLatin1Char(';');
    QStringList m_lines;
    QStringList m_headers;
    ADestinationField m_mapping;
};
