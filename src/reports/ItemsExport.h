#pragma once
// The export run of the browse list: the browse query is read again with the
// combined authors split for export (Modo 1), optionally without the grid's
// column filters, and written by the items writer; afterwards the query is
// put back exactly as it was (filter, Modo, rows, position), also when the
// file question is cancelled or the writer fails.
#include "reports/SpreadsheetExport.h"

#include <functional>

class TArc;

class ItemsExport
{
public:
    explicit ItemsExport(TArc &arc);

    struct Steps
    {
        // "&Tutti": the column filters are lifted for the run.
        bool all = false;
        // Run after the filters are lifted ("&Tutti" only): the caller's state filter choice.
        std::function<void()> selectState;
        // The target file; empty cancels the run.
        std::function<QString()> askFile;
        // Busy indication on (true) and off.
        std::function<void(bool)> busy;
        // The month legend and the caption row's month (0 = January, -1 = none).
        bool monthLegend = false;
        int month = -1;
    };

    // True when a workbook was written. Errors are swallowed; LastError() tells.
    bool Run(const Steps &steps);
    QString LastError() const { return m_lastError; }

    // The writer with its exported fields, captions and widths.
    SpreadsheetExport Writer;

private:
    TArc &m_arc;
    QString m_lastError;
};
