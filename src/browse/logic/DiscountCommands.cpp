#include "browse/logic/DiscountCommands.h"

#include "browse/logic/CommandFailure.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/FormatSettings.h"

#include <QSaveFile>
#include <QStringConverter>
#include <QUrl>

namespace DiscountCommands {

namespace {

// The sixth line of the recount script holds the state condition.
constexpr int kConditionLine = 5;
const char kCommerceCondition[] = "WHERE not (Libri.editore Is Null) and not (Libri.Collana Is Null) and "
                                  "((Libri.STATO <= 1) or (Libri.STATO = 5))";

// Escaped for HTML; letters outside ASCII as character references, so the
// page reads the same whatever code page the file is opened in.
QString html(const QString &text)
{
    // By code point: a letter beyond the first plane is one reference, not two halves.
    QString out;
    for (const char32_t c : text.toHtmlEscaped().toUcs4())
        out += c < 0x80 ? QString(QChar(char16_t(c))) : QStringLiteral("&#%1;").arg(quint32(c));
    return out;
}
// A value in a query string, then escaped for the attribute it stands in.
QString query(const QString &text)
{
    return html(QString::fromLatin1(QUrl::toPercentEncoding(text)));
}

} // namespace

QString Recount(TArc &arc)
{
    // Those the script's commits close open again; those never opened stay closed.
    QList<DataSet *> open;
    QString failure;
    try {
        QStringList lines = arc.FBSconti.Lines();
        while (lines.size() <= kConditionLine)
            lines << QString();
        lines[kConditionLine] = QString::fromLatin1(kCommerceCondition);
        arc.FBSconti.SetLines(lines);
        for (DataSet *ds : arc.CatalogueDataSets())
            if (ds->Active())
                open << ds;
        // The script's COMMIT ends the transaction, and a data set whose cursor
        // is still open first reads all its rows to keep them. The discount rows
        // are read again below and the items' twin reads one row at a time on
        // demand: close them rather than read 100,000 rows nobody keeps.
        if (arc.QSconti.Active())
            arc.QSconti.CheckBrowseMode(); // a discount being typed is saved, not lost
        for (DataSet *ds : {static_cast<DataSet *>(&arc.QSconti), static_cast<DataSet *>(&arc.TSconti),
                            static_cast<DataSet *>(&arc.TLibriAux)})
            ds->Close();
        try {
            arc.FBSconti.Execute();
            arc.TransFB.commitRetaining();
        } catch (const std::exception &e) {
            // What the failed part changed is not committed: drop it, so that the
            // next save does not commit half a recount.
            failure = CommandFailure::Text(e);
            arc.TransFB.rollbackRetaining();
        }
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = CommandFailure::Text(e);
    }
    try {
        // Opened again, they read the new rows.
        for (DataSet *ds : open)
            if (!ds->Active())
                ds->Open();
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = CommandFailure::Text(e);
    }
    return failure.isEmpty() ? failure
                             : QStringLiteral("Ricalcolo interrotto, gli sconti non sono stati cambiati: ") + failure;
}

QStringList LinkTable(DataSet &discounts, const QString &site, const QString &catalogue, bool cleanUrls)
{
    const QString base = html(site + catalogue) + (cleanUrls ? QStringLiteral("?") : QStringLiteral("&amp;"));
    QStringList out;
    out << QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">")
        << QStringLiteral("<tr><td><b>Editore</b></td><td><b>Collana</b></td><td><b>Offerta</b></td><td><b>Sconto</b>"
                          "</td><td><b>Num libri</b></td></tr>");
    discounts.First();
    while (!discounts.Eof()) {
        const int count = discounts.FieldByName(QStringLiteral("NUMLIBRI")).AsInteger();
        if (count > 0) {
            const QString publisher = discounts.FieldByName(QStringLiteral("CEDITORE")).AsString();
            const QString series = discounts.FieldByName(QStringLiteral("CCOLLANA")).AsString();
            const double discount = discounts.FieldByName(QStringLiteral("SCONTO")).AsFloat();
            const QString publisherLink =
                QStringLiteral("<a href=\"") + base + QStringLiteral("field_libri_editore_value=") + query(publisher) +
                QStringLiteral("&amp;items_per_page=10\">") + html(publisher) + QStringLiteral("</a>");
            const QString seriesLink =
                QStringLiteral("<a href=\"") + base + QStringLiteral("field_libri_editore_value=") + query(publisher) +
                QStringLiteral("&amp;field_libri_collana_value=") + query(series) +
                QStringLiteral("&amp;items_per_page=10\">") + html(series) + QStringLiteral("</a>");
            QString offer, value;
            if (discount != 0) {
                offer = QStringLiteral("In offerta");
                value = FormatFloat(QStringLiteral("#,##0.00"), discount) + QStringLiteral("%");
            }
            out << QStringLiteral("<tr>")
                << QStringLiteral("<td>") + publisherLink + QStringLiteral("</td><td>") + seriesLink +
                       QStringLiteral("</td><td>") + offer + QStringLiteral("</td><td>") + value +
                       QStringLiteral("</td><td>") + QString::number(count) + QStringLiteral("</td>")
                << QStringLiteral("</tr>");
        }
        discounts.Next();
    }
    out << QStringLiteral("</table>");
    return out;
}

QString CategoriesPage(DataSet &stats)
{
    QString out =
        QStringLiteral("<html><head><style>body{font-family:Arial;font-size:12pt;color:#004080}"
                       "a:link{color:red}a:visited{color:purple}a:active{color:blue}</style></head><body>\n<br>\n"
                       "<table bgcolor=\"#FFFFFF\" style=\"color:#000000\">\n"
                       "<tr bgcolor=\"#336699\" style=\"color:#FFFFFF\"><th>CATEGORIA</th><th>NUMERO</th></tr>\n");
    stats.First();
    for (int row = 1; !stats.Eof(); ++row, stats.Next()) {
        out += row % 2 ? QStringLiteral("<tr bgcolor=\"#FFFFCF\">") : QStringLiteral("<tr>");
        out += QStringLiteral("<td>") + html(stats.FieldByName(QStringLiteral("CATEGORIA")).AsString()) +
               QStringLiteral("</td><td>") + stats.FieldByName(QStringLiteral("NUMERO")).AsString() +
               QStringLiteral("</td></tr>\n");
    }
    out += QStringLiteral("</table>\n<br>\n</body></html>\n");
    return out;
}

bool WriteLines(const QString &path, const QStringList &lines)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    auto encode = QStringEncoder(QStringConverter::Latin1);
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += encode(l + QStringLiteral("\r\n"));
    return f.write(bytes) == bytes.size() && f.commit();
}

bool LocateItemDiscount(TArc &arc)
{
    try {
        const QVariant publisher = arc.TLibri.FieldByName(QStringLiteral("EDITORE")).AsVariant();
        const QVariant series = arc.TLibri.FieldByName(QStringLiteral("COLLANA")).AsVariant();
        if (publisher.isNull() || series.isNull() || !arc.QSconti.Active())
            return false;
        return arc.QSconti.Locate(QStringLiteral("EDITORE;COLLANA"), QVariantList{publisher, series});
    } catch (const std::exception &) {
        // The page is shown either way.
        return false;
    }
}

QStringList StatisticsCaptions()
{
    return {QStringLiteral("Autori"), QStringLiteral("Categorie"), QStringLiteral("Collane"), QStringLiteral("Editori"),
            QStringLiteral("Modificati")};
}

QString StatisticsView(int index)
{
    static const char *const views[] = {"STAT_AUTORI", "STAT_CATEGORIE", "STAT_COLLANE", "STAT_EDITORI", "MODIFICATI"};
    return index >= 0 && index < 5 ? QString::fromLatin1(views[index]) : QString();
}

void ChooseStatistics(TArc &arc, int index)
{
    const QString view = StatisticsView(index);
    if (view.isEmpty())
        return;
    try {
        arc.TStat.Close();
        arc.TStat.SetOrderFields(QString());
        arc.TStat.SetTableName(view);
        arc.TStat.Open();
    } catch (const std::exception &) {
        // The page's commands give no message; the grid stays empty.
    }
}

} // namespace DiscountCommands
