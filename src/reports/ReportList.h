#pragma once
// The catalogue list report: the rows of the browse query as a landscape
// table, optionally closed by the total of the prices, printed, previewed
// or written as a PDF file.
#include "reports/ReportEngine.h"
#include "reports/ReportQueryCursor.h"

class SqlQuery;

namespace report {
class Canvas;
}

class TqrElenco1
{
public:
    explicit TqrElenco1(const SqlQuery &browse);

    // The summary band with the total ("Elenco con totale").
    void SetShowTotal(bool on) { m_report.summary.enabled = on; }
    bool ShowTotal() const { return m_report.summary.enabled; }
    // The prices printed so far in this run.
    double Total() const { return m_total; }
    report::BandReport &Report() { return m_report; }

    // The pages (0 when the list has no rows).
    int Render(report::Canvas &canvas);
    // Writes the pages to PATH, replacing the file only when complete; false,
    // and no file written, when the list has no rows. Throws on a write error.
    bool WritePdf(const QString &path);

private:
    enum Col { Id, Titolo, Autori, Editore, Collana, NumColl, Condizioni, Prezzo, Lem, ColCount };
    QString cell(Col c) const { return m_rows.text(m_cols[c]); }

    report::QueryCursor m_rows;
    report::BandReport m_report;
    int m_cols[ColCount] = {};
    double m_total = 0;
};

namespace report {
// Writes REPORT to PATH as a PDF through a file replaced only when complete;
// false, and nothing written, when the report has no page. Throws on errors.
bool writePdf(BandReport &report, const QString &path);
// Today's date in the short regional form, as the page headers print it.
QString todayText();
} // namespace report
