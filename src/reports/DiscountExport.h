#pragma once
// The discounts page's "Esporta elenco": the discounts query written by the
// spreadsheet writer with its own captions and formats, widths fitted to the
// content, without the items' cell texts.
#include "reports/SpreadsheetExport.h"

class DataSet;

namespace discountexport {

// The writer set for the discounts: publisher, series, item count, discount.
void Configure(SpreadsheetExport &writer);
// Writes DISCOUNTS (the discounts query) to PATH; the query returns to the
// row it stood on. Throws like SpreadsheetExport::Export.
bool Export(DataSet &discounts, const QString &path);

} // namespace discountexport
