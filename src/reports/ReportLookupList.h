#pragma once
// The list of one lookup table: three columns under a title, A4 portrait.
#include "reports/ReportEngine.h"

#include <QStringList>

class DataSet;
class TArc;

class TqrElencoGenerico
{
public:
    // The lookup tables that have a print button.
    enum Table { Autori, Editori, Collane, Categorie, Lingue, Formati, Supporti, Audio, TipoAutori };

    TqrElencoGenerico();

    // TITLE over the three CAPTIONS, the rows of TABLE showing FIELDS (an
    // empty name prints nothing), REPORTTITLE as the preview's and job's name.
    void Setup(const QString &title, const QString &reportTitle, DataSet &table, const QStringList &captions,
               const QStringList &fields);
    // The setup of one of the program's lookup tables.
    void Setup(TArc &arc, Table table);
    report::BandReport &Report() { return m_report; }
    // The data set the last setup points at.
    DataSet *Source() const { return m_table; }

private:
    report::BandReport m_report;
    DataSet *m_table = nullptr;
    QString m_title;
    QStringList m_captions, m_fields;
};
