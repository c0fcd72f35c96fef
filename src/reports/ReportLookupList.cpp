/*
 * Prints any of the program's lookup tables as a three-column portrait list. A static table of
 * definitions gives each lookup table its title, report title, data set member of TArc, three
 * captions and three field names. Setup with a Table copies one definition into the general Setup,
 * which stores the data set and the names. During a run, firstRow and nextRow step through the
 * data set, each detail cell looks up its field by name in the current record, and the headers
 * show the page number, title and date.
 */
#include "reports/ReportLookupList.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataSet.h"
#include "reports/ReportList.h"

namespace {

// One table's print definition. TABLE points to a data set member inside a TArc, so one array
// serves any TArc instance.
struct LookupDef
{
    const char *title, *reportTitle;
    SqlTable TArc::*table;
    const char *captions[3], *fields[3];
};

// Indexed by the Table enum, so its order must stay the same as the enum's.
const LookupDef kTables[] = {
    {"Autori", "Elenco Autori", &TArc::TAutori, {"ID", "NOME", "LINK"}, {"ID", "NOME", "LINK"}},
    {"Editori", "Elenco Editori", &TArc::TEditori, {"ID", "NOME", "LINK"}, {"ID", "NOME", "LINK"}},
    {"Collane", "Elenco Collane", &TArc::TCollane, {"ID", "NOME", "LINK"}, {"ID", "NOME", "LINK"}},
    {"Categorie", "Elenco Categorie", &TArc::TCategorie, {"ID", "NOME", "LINK"}, {"ID", "NOME", "LINK"}},
    {"Lingue", "Elenco Lingue", &TArc::TLingue, {"ID", "NOME", ""}, {"ID", "NOME", ""}},
    {"Formati", "Elenco Formati", &TArc::TFormati, {"ID", "NOME", ""}, {"ID", "NOME", ""}},
    {"Supporti", "Elenco Supporti", &TArc::TSupporti, {"ID", "NOME", ""}, {"ID", "NOME", ""}},
    {"Audio", "Elenco Audio", &TArc::TTipoAudio, {"ID", "NOME", ""}, {"ID", "NOME", ""}},
    {"Tipo Autori",
     "Elenco Tipo Autori",
     &TArc::TTipoAut,
     {"ID", "DESCRIZIONE", "ABBREVIAZIONE"},
     {"ID", "DESCR", "SHORT"}},
};

} // namespace

TqrElencoGenerico::TqrElencoGenerico()
{
    using report::reportFont;
    const QString calibri = QStringLiteral("Calibri");
    report::BandReport &r = m_report;
    r.pageLayout = report::a4Layout(QPageLayout::Portrait);
    // Headers print even with no data set or no rows.
    r.printIfEmpty = true;
    r.firstRow = [this] {
        // A missing or closed data set counts as having no rows.
        if (!m_table || !m_table->Active())
            return false;
        m_table->First();
        return !m_table->Eof();
    };
    r.nextRow = [this] {
        m_table->Next();
        return !m_table->Eof();
    };

    const QFont header = reportFont(calibri, 10);
    r.pageHeader.height = 5.3;
    r.pageHeader.add(0, 29.0, header, Qt::AlignLeft,
                     [this] { return QStringLiteral("Pagina ") + QString::number(m_report.PageNumber()); });
    r.pageHeader.add(29.6, 120.9, header, Qt::AlignHCenter, [this] { return m_title; });
    r.pageHeader.add(159.8, 29.9, header, Qt::AlignRight, [] { return report::todayText(); });

    const QFont bold = reportFont(calibri, 10, true);
    r.columnHeader.height = 6.35;
    r.columnHeader.lineBelow = true;
    // Captions share their left edges with the fields but are narrower. For example, the second
    // field is 80.7 mm wide from 9.5 mm, ending at 90.2 mm, just before the third column at 91 mm.
    const double lefts[3] = {0, 9.5, 91.0}, captionWidths[3] = {8.7, 48.9, 48.9}, fieldWidths[3] = {8.7, 80.7, 98.7};
    const QFont text = reportFont(calibri, 8);
    r.detail.height = 5.3;
    for (int i = 0; i < 3; ++i) {
        r.columnHeader.add(lefts[i], captionWidths[i], bold, Qt::AlignLeft, [this, i] { return m_captions.value(i); });
        r.detail
            .add(lefts[i], fieldWidths[i], text, Qt::AlignLeft,
                 [this, i] {
                     // An empty field name prints nothing, and so does a name the data set does
                     // not have.
                     const Field *f = m_fields.value(i).isEmpty() ? nullptr : m_table->FindField(m_fields.value(i));
                     return f ? f->DisplayText() : QString();
                 })
            .fit = i == 0; // the ID, whole on one line
    }
}

void TqrElencoGenerico::Setup(const QString &title, const QString &reportTitle, DataSet &table,
                              const QStringList &captions, const QStringList &fields)
{
    m_title = title;
    m_report.title = reportTitle;
    m_table = &table;
    m_captions = captions;
    m_fields = fields;
}

void TqrElencoGenerico::Setup(TArc &arc, Table table)
{
    // TABLE indexes kTables directly.
    const LookupDef &d = kTables[table];
    QStringList captions, fields;
    for (int i = 0; i < 3; ++i) {
        captions << QString::fromLatin1(d.captions[i]);
        fields << QString::fromLatin1(d.fields[i]);
    }
    // arc.*d.table selects, on this TArc, the member named in the definition.
    Setup(QString::fromLatin1(d.title), QString::fromLatin1(d.reportTitle), arc.*d.table, captions, fields);
}
