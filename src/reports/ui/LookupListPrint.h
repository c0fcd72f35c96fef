#pragma once
// The print button of a lookup-table page: the table's list in the preview.
#include "reports/ReportLookupList.h"

class QWidget;

namespace reports {
// Previews the list of TABLE and brings the table back to the row it was on.
// A failure is told in a message box.
void PrintLookupTable(TArc &arc, TqrElencoGenerico::Table table, QWidget *parent = nullptr);
} // namespace reports
