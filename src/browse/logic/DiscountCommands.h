#pragma once
// What the discounts and statistics pages do without widgets: the recount of
// the discount rows, the link tables for the shop's catalogue, going to an
// item's discount and choosing a statistics view.
#include <QString>
#include <QStringList>

class DataSet;
class TArc;

namespace DiscountCommands {

// "Ricalcola": the recount script with the commerce state condition, the
// closed catalogue data sets opened again, the discounts re-read. On an error
// the recount is rolled back (SCONTI stays as it was) and the text to show
// the user is returned; empty when the recount ran.
QString Recount(TArc &arc);

// The HTML table of links into the shop's catalogue, one line a piece, for
// the rows of DISCOUNTS (QSconti) with NUMLIBRI > 0. Names are escaped for
// HTML and encoded in the addresses, so that "&", "<" or a quote cannot
// break the page.
QStringList LinkTable(DataSet &discounts, const QString &site, const QString &catalogue, bool cleanUrls);

// The categories statistics (CATEGORIA, NUMERO of STATS) as an HTML page.
QString CategoriesPage(DataSet &stats);

// Writes LINES to PATH, one a line (the texts above are ASCII), through a
// temporary file that replaces PATH only when complete; false when the file
// cannot be written (PATH then keeps what it held).
bool WriteLines(const QString &path, const QStringList &lines);

// Locates the discounts row of the item being shown (EDITORE and COLLANA);
// false when none matches.
bool LocateItemDiscount(TArc &arc);

// The statistics views in the order of the radio group rgStatTable.
QStringList StatisticsCaptions();
QString StatisticsView(int index);
// Opens the statistics table on view INDEX.
void ChooseStatistics(TArc &arc, int index);

} // namespace DiscountCommands
