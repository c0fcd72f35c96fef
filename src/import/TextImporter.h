#pragma once
// The delimited-text import without widgets: the file's lines, the columns'
// destinations and the import of every data line as a new item. The whole
// import is one unit: the catalogue holds either every line of the file or
// nothing of it.
#include "import/ImportText.h"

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

    // Pass 1: reads the file split by SEPARATOR in ENCODING (Auto: decided
    // from the whole file). The mapping gets one entry per header field.
    // Other errors (an unreadable file, a quote never closed) are thrown.
    LoadResult Load(const QString &path, QChar separator, importtext::Encoding encoding = importtext::Encoding::Auto);
    QChar Separator() const { return m_separator; }
    // The encoding the file was read in, and its lines (1-based) not valid in it.
    importtext::Encoding Encoding() const { return m_text.encoding; }
    const QList<int> &InvalidLines() const { return m_text.invalidLines; }
    const QStringList &Headers() const { return m_headers; }
    int ColumnCount() const { return int(m_headers.size()); }
    // Records after the header, the empty ones included.
    int LineCount() const { return m_text.records.isEmpty() ? 0 : int(m_text.records.size()) - 1; }
    // Data record I (0-based) trimmed, split and padded to the column count.
    QStringList Row(int i) const;
    // The file's line (1-based) data record I starts on.
    int FileLine(int i) const { return m_text.firstLines.value(i + 1); }

    // Pass 2: each column's chosen entry of the choice list (empty: nothing
    // chosen). Throws EAbort when an author role no longer exists.
    MappingResult SetChoices(const QStringList &choices);
    const ADestinationField &Mapping() const { return m_mapping; }

    // Pass 3: every data line becomes an item; returns how many. On an error
    // or an abort nothing of the file stays in the catalogue and the error is
    // thrown (EAbort for an abort), naming the line and the column. Numbers are
    // read by importtext::ReadNumber; the catalogue's own yes/no fields take
    // "Sì", "No", "vero", "falso" in any case; lookup keys take names
    // (importdest::LookupOf). REPEAT, when given, is applied to each item.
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
    importtext::Text m_text;
    QStringList m_headers;
    ADestinationField m_mapping;
};
