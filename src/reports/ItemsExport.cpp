#include "reports/ItemsExport.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "reports/ExportList.h"

namespace {

QString modeParam()
{
    return QStringLiteral("Modo");
}

// Puts the browse query back as the run found it, on every way out: filter,
// Modo 0, rows read again, the same row current, views updating, no export mark.
class BrowseRestore
{
public:
    BrowseRestore(TArc &arc, const std::function<void(bool)> &busy)
        : m_arc(arc), m_query(arc.Varnok), m_busy(busy), m_filter(m_query.Filter()), m_status(arc.StatusCondition),
          m_wasActive(m_query.Active())
    {
        m_query.DisableControls();
        m_recNo = m_wasActive ? m_query.RecNo() : 0;
        // Closed, the changes below cost no statement run of their own.
        m_query.Close();
    }
    BrowseRestore(const BrowseRestore &) = delete;
    BrowseRestore &operator=(const BrowseRestore &) = delete;

    // The list was opened during the run for the user to see (a state filter choice).
    void reopenAfterwards() { m_wasActive = true; }

    void setBusy()
    {
        m_isBusy = true;
        if (m_busy)
            m_busy(true);
    }

    ~BrowseRestore()
    {
        try {
            const bool reopen = m_wasActive;
            m_query.Close();
            m_query.SetUniDirectional(false);
            m_query.SetFilter(m_filter);
            m_query.ParamByName(modeParam()).SetAsInteger(0);
            if (reopen) {
                m_query.Open();
                // A changed state filter shows its list from the top, as choosing it does.
                if (m_recNo > 1 && m_arc.StatusCondition == m_status)
                    m_query.MoveBy(m_recNo - 1);
            }
        } catch (const std::exception &) {
            // The list shows what could be read again; the run's outcome stands.
        }
        m_query.EnableControls();
        m_arc.ExportInProgress = false;
        if (m_isBusy && m_busy)
            m_busy(false);
    }

private:
    TArc &m_arc;
    SqlQuery &m_query;
    std::function<void(bool)> m_busy;
    QString m_filter;
    QString m_status;
    bool m_wasActive;
    int m_recNo = 0;
    bool m_isBusy = false;
};

} // namespace

ItemsExport::ItemsExport(TArc &arc) : m_arc(arc)
{
    exportlist::SetInitialContent(Writer);
}

bool ItemsExport::Run(const Steps &steps)
{
    m_lastError.clear();
    SqlQuery &query = m_arc.Varnok;
    try {
        BrowseRestore restore(m_arc, steps.busy);
        query.ParamByName(modeParam()).SetAsInteger(1);
        if (steps.all) {
            query.SetFilter(QString());
            if (steps.selectState) {
                steps.selectState();
                if (query.Active())
                    restore.reopenAfterwards();
            }
        }
        Writer.TextColumns.clear();
        if (const qsizetype tipo = Writer.ExportedFields.indexOf(QStringLiteral("TIPO")); tipo >= 0)
            Writer.TextColumns.insert(int(tipo));

        const QString path = steps.askFile ? steps.askFile() : QString();
        if (path.isEmpty())
            return false;
        restore.setBusy();
        m_arc.ExportInProgress = true;

        Writer.MonthLegend = steps.monthLegend;
        Writer.CaptionMonth = steps.month;
        ItemCellText cellText(Writer.ExportedFields);
        Writer.OnGetCellText = [&cellText](int column, QString &text) { cellText(column, text); };
        // Read once, forward only: the rows go to the file as they come.
        query.Close();
        query.SetUniDirectional(true);
        query.Open();
        const bool written = Writer.Export(query, path);
        Writer.OnGetCellText = nullptr;
        return written;
    } catch (const std::exception &e) {
        Writer.OnGetCellText = nullptr;
        m_lastError = ErrorText(e);
        return false;
    }
}
