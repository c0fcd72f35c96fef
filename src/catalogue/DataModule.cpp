/*
 * Sets up and runs the catalogue's data module: the tables, queries and data sources the forms
 * bind to, their fields and pick lists, and connecting to and opening a catalogue. The constructor
 * loads the preferences, defines every data set and its fields, and only then allows connecting.
 * Connect attaches to the location the preferences request and clears state kept per attachment.
 * OpenCatalogue checks the schema, connects, and opens the lookup tables before the sets whose
 * lookup fields read them, then the item table and, when asked, the browse query. Except for the
 * statistics table, all sets read through TransFB.
 */
#include "catalogue/DataModule.h"

#include "catalogue/BackupMode.h"
#include "catalogue/CatalogueLocation.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/DateEntry.h"
#include "catalogue/fb/FbError.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"

#include <QDir>

namespace {

// The names of states 1 to 6; state 0's depends on commerce mode.
const QStringList &laterStateNames()
{
    // Index i holds the name of state i + 1, from 1 Prenotato to 6 Prestato; FillCodedLists and
    // StateExportText each put a state-0 entry in front.
    static const QStringList names = {QStringLiteral("Prenotato"),  QStringLiteral("Venduto"),
                                      QStringLiteral("Collezione"), QStringLiteral("Ricerca"),
                                      QStringLiteral("Nascosto"),   QStringLiteral("Prestato")};
    return names;
}

// The authors of the item :Libro with their names, in role order.
const char kAuthorLinkSql[] = "SELECT * FROM AUTORILIBRI\n"
                              "INNER JOIN AUTORI ON (AUTORILIBRI.AUTORE = AUTORI.ID)\n"
                              "WHERE LIBRO = :Libro\n"
                              "ORDER BY Tipo";

// Discount rows with the publisher and series names; the inner joins leave out rows whose
// publisher or series is missing.
const char kDiscountSql[] = "SELECT \n"
                            "  SCONTI.EDITORE, EDITORI.NOME AS cEDITORE,\n"
                            "  SCONTI.COLLANA, COLLANE.NOME AS cCOLLANA,\n"
                            "  SCONTI.NUMLIBRI, SCONTI.SCONTO\n"
                            "FROM\n"
                            "  SCONTI\n"
                            "  INNER JOIN COLLANE ON (SCONTI.COLLANA = COLLANE.ID)\n"
                            "  INNER JOIN EDITORI ON (SCONTI.EDITORE = EDITORI.ID)\n"
                            "ORDER BY cEDITORE, cCOLLANA";

// Locks the row by its old key before the update below runs on it.
const char kDiscountLockSql[] = "SELECT NULL FROM SCONTI\n"
                                "WHERE\n"
                                "EDITORE = :Old_EDITORE AND COLLANA = :Old_COLLANA\n"
                                "FOR UPDATE WITH LOCK";

// Only SCONTO is written back; the key columns are matched by their old values.
const char kDiscountUpdateSql[] = "UPDATE SCONTI\n"
                                  "SET\n"
                                  "  SCONTO = :SCONTO\n"
                                  "WHERE\n"
                                  "  EDITORE = :Old_EDITORE AND COLLANA = :Old_COLLANA";

// Rebuilds SCONTI's item counts as a script. Every count is set to 0, then each
// publisher-and-series pair of items in state 0, 1 or 5 is counted, new pairs are added with a 0
// discount, and pairs left at 0 are deleted. Example: a pair whose items were all sold (state 2)
// ends with NUMLIBRI 0, so its row, discount included, is removed.
const char kRecountSql[] = "UPDATE SCONTI SET NUMLIBRI = 0;\n"
                           "\n"
                           "MERGE INTO SCONTI\n"
                           "USING (SELECT LIBRI.EDITORE, LIBRI.COLLANA, Count(LIBRI.ID) AS NUMLIBRI\n"
                           "FROM LIBRI\n"
                           "WHERE not (Libri.editore Is Null) and not (Libri.Collana Is Null) and ((Libri.STATO <= 1) "
                           "or (Libri.STATO = 5))\n"
                           "GROUP BY\n"
                           "  LIBRI.collana,\n"
                           "  LIBRI.editore\n"
                           "ORDER BY\n"
                           "  LIBRI.COLLANA,\n"
                           "  LIBRI.EDITORE\n"
                           ") STAT\n"
                           "ON SCONTI.EDITORE = STAT.EDITORE AND SCONTI.COLLANA = STAT.COLLANA\n"
                           "WHEN MATCHED THEN UPDATE SET SCONTI.NUMLIBRI = STAT.NUMLIBRI\n"
                           "WHEN NOT MATCHED THEN INSERT (EDITORE, COLLANA, SCONTO, NUMLIBRI) \n"
                           "  VALUES (STAT.EDITORE, STAT.COLLANA, 0, STAT.NUMLIBRI);\n"
                           "COMMIT;\n"
                           "\n"
                           "DELETE FROM SCONTI WHERE NUMLIBRI = 0;\n"
                           "COMMIT;";

// Every table set up here gets tag 1 unless TAG says otherwise, which puts it in
// CatalogueDataSets(); REFRESH has the row reread after each write.
void setupTable(SqlTable &t, fb::Transaction &tr, const char *name, const char *table, const char *order = nullptr,
                const char *generator = nullptr, bool refresh = false, int tag = 1)
{
    t.SetName(QString::fromLatin1(name));
    t.SetTransaction(&tr);
    t.SetTableName(QString::fromLatin1(table));
    if (order)
        t.SetOrderFields(QString::fromLatin1(order));
    if (generator)
        t.SetKeyGenerator(QString::fromLatin1(generator));
    t.SetRefreshAfterWrite(refresh);
    t.SetTag(tag);
}

} // namespace

TArc::TArc(QObject *parent) : QObject(parent)
{
    // 2-3: the settings file beside the executable, read now.
    QDir::setCurrent(AppPaths::programFolder());
    LoadPreferences();
    // 4: every mark and the after-save hook cleared (the members start so).
    OnItemPosted = nullptr;
    // Order matters: defineFields adds fields to the data sets defineDataSets names, and Connect
    // refuses until the last step.
    defineDataSets();
    defineFields();
    wireRules();
    watchCommits();
    // 5: connecting is allowed from here on.
    m_allowConnect = true;
}

TArc::~TArc()
{
    // Data sets go before the transaction they read through. A destructor must
    // not throw: on a lost connection closing fails, and the engine drops it all.
    for (DataSet *ds : AllDataSets()) {
        try {
            ds->Close();
        } catch (const std::exception &) {
        }
    }
    try {
        CloseConnection();
    } catch (const std::exception &) {
    }
    AuthorRoleNames.clear();
    AuthorRoleShortNames.clear();
}

void TArc::Create()
{
    // 6: the schema check is the first connect.
    CheckSchema();
}

bool TArc::CheckSchema()
{
    // Every data set is closed first; the updater connects through Connect() when it needs to,
    // which opens no set, so OpenCatalogue reopens them.
    for (DataSet *ds : AllDataSets())
        ds->Close();
    DBUpdater updater(UCFireBird, AppPaths::programFolder());
    updater.setConnector([this] { Connect(); });
    // Only DBUpdater::Failed makes this false.
    return updater.UpgradeSchema() != DBUpdater::Failed;
}

QList<DataSet *> TArc::AllDataSets() const
{
    // The sets are members, so a const method hands out non-const pointers through a cast. The
    // list holds 31 sets; FBSconti, FBUpdate and spDuplicaLibri are not in it. The destructor and
    // CloseConnection close the sets in this order.
    auto *self = const_cast<TArc *>(this);
    return {&self->Varnok,       &self->TLibri,        &self->TLibriAux,    &self->TAutori,      &self->TAutoriAux,
            &self->TAutoriLibri, &self->QAutoriLibri,  &self->TCategorie,   &self->TCollane,     &self->TEditori,
            &self->TLingue,      &self->TCategorieAux, &self->TCollaneAux,  &self->TEditoriAux,  &self->TFormati,
            &self->TSupporti,    &self->TTipoAudio,    &self->TFormatiAux,  &self->TSupportiAux, &self->TTipoAudioAux,
            &self->TTipoAut,     &self->TParole,       &self->TParoleLibri, &self->TLingueEX,    &self->TLingueSubt,
            &self->TImmagini,    &self->QSconti,       &self->TSconti,      &self->TModificati,  &self->TStat,
            &self->UniQuery};
}

QList<DataSet *> TArc::CatalogueDataSets() const
{
    QList<DataSet *> out;
    // Tag 1 marks catalogue sets: those from setupTable (its default), Varnok, QAutoriLibri and
    // QSconti.
    for (DataSet *ds : AllDataSets())
        if (ds->Tag() == 1)
            out << ds;
    return out;
}

void TArc::defineDataSets()
{
    fb::Transaction &tr = TransFB;
    // Sets passed true reread rows after writing. The Aux copies get no reread, and most of them
    // feed lookup fields.
    setupTable(TLibri, tr, "TLibri", "LIBRI", nullptr, nullptr, true);
    TLibri.SetStrictUpdate(false);
    setupTable(TLibriAux, tr, "TLibriAux", "LIBRI", "ID");
    setupTable(TAutori, tr, "TAutori", "AUTORI", "NOME", "AUTORI_ID_GEN", true);
    TAutori.SetFetchAllOnOpen(true);
    setupTable(TAutoriAux, tr, "TAutoriAux", "AUTORI", "NOME", "AUTORI_ID_GEN");
    setupTable(TAutoriLibri, tr, "TAutoriLibri", "AUTORILIBRI", nullptr, nullptr, true);
    setupTable(TCategorie, tr, "TCategorie", "CATEGORIE", "NOME", "CATEGORIE_ID_GEN", true);
    setupTable(TCollane, tr, "TCollane", "COLLANE", "NOME", "COLLANE_ID_GEN", true);
    setupTable(TEditori, tr, "TEditori", "EDITORI", "NOME", "EDITORI_ID_GEN", true);
    setupTable(TLingue, tr, "TLingue", "LINGUE", "NOME", "LINGUE_ID_GEN", true);
    setupTable(TCategorieAux, tr, "TCategorieAux", "CATEGORIE", "NOME", "CATEGORIE_ID_GEN");
    setupTable(TCollaneAux, tr, "TCollaneAux", "COLLANE", "NOME", "COLLANE_ID_GEN");
    setupTable(TEditoriAux, tr, "TEditoriAux", "EDITORI", "NOME", "EDITORI_ID_GEN");
    setupTable(TFormati, tr, "TFormati", "FORMATI", "NOME", "FORMATI_ID_GEN", true);
    setupTable(TSupporti, tr, "TSupporti", "SUPPORTI", "NOME", "SUPPORTI_ID_GEN", true);
    setupTable(TTipoAudio, tr, "TTipoAudio", "TIPOAUDIO", "NOME", "TIPOAUDIO_ID_GEN", true);
    setupTable(TFormatiAux, tr, "TFormatiAux", "FORMATI", nullptr, "FORMATI_ID_GEN");
    setupTable(TSupportiAux, tr, "TSupportiAux", "SUPPORTI", nullptr, "SUPPORTI_ID_GEN");
    setupTable(TTipoAudioAux, tr, "TTipoAudioAux", "TIPOAUDIO", nullptr, "TIPOAUDIO_ID_GEN");
    setupTable(TTipoAut, tr, "TTipoAut", "TIPOAUT", "DESCR");
    TTipoAut.SetReadOnly(true);
    setupTable(TParole, tr, "TParole", "PAROLE", "PAROLA", "PAROLE_ID_GEN", true);
    setupTable(TParoleLibri, tr, "TParoleLibri", "PAROLELIBRI", nullptr, nullptr, true);
    setupTable(TLingueEX, tr, "TLingueEX", "LINGUEEX", nullptr, nullptr, true);
    setupTable(TLingueSubt, tr, "TLingueSubt", "LINGUESUBT", nullptr, nullptr, true);
    setupTable(TImmagini, tr, "TImmagini", "IMMAGINI", "ID", "IMMAGINI_ID_GEN", true);
    // VSCONTI is a view, opened read-only with ID given as its key; TLibri's cSconto looks rows up
    // by that ID.
    setupTable(TSconti, tr, "TSconti", "VSCONTI");
    TSconti.SetReadOnly(true);
    TSconti.SetKeyFields(QStringLiteral("ID"));
    setupTable(TModificati, tr, "TModificati", "MODIFICATI");
    TModificati.SetReadOnly(true);
    // The statistics view alone reads through DefaultTransaction. Its first open sets
    // m_statisticsUsed, after which OpenCatalogue opens it with the rest.
    setupTable(TStat, DefaultTransaction, "TStat", "STAT_AUTORI");
    TStat.SetReadOnly(true);
    TStat.SetKeyFields(QStringLiteral("ID"));
    TStat.AfterOpen = [this](DataSet &) { m_statisticsUsed = true; };

    Varnok.SetName(QStringLiteral("Varnok"));
    Varnok.SetTransaction(&tr);
    Varnok.SetSQL(QString::fromUtf8(catalogue_sql::Browse));
    // Modo is 0 until a caller sets it; OpenCatalogue sets it back to 0 before each open.
    Varnok.ParamByName(QStringLiteral("Modo")).SetAsInteger(0);
    Varnok.SetReadOnly(true);
    Varnok.SetTag(1);
    // Opens on the ordered item keys; the author text and the names are read only for
    // the rows looked at, unless a filter or the order needs them.
    Varnok.SetKeyColumn(QStringLiteral("LIBRI.ID"), QStringLiteral("ID"));
    for (const auto &j : catalogue_sql::BrowseOptionalJoins)
        Varnok.AddOptionalJoin(QString::fromLatin1(j.join), {QString::fromLatin1(j.word)});
    // The author filter and sort read the texts held, not the procedure for every item.
    Varnok.SetLocalColumn(&BrowseAuthorTexts);

    QAutoriLibri.SetName(QStringLiteral("QAutoriLibri"));
    QAutoriLibri.SetTransaction(&tr);
    QAutoriLibri.SetSQL(QString::fromUtf8(kAuthorLinkSql));
    QAutoriLibri.ParamByName(QStringLiteral("Libro")).SetAsInteger(0);
    QAutoriLibri.SetTag(1);

    QSconti.SetName(QStringLiteral("QSconti"));
    QSconti.SetTransaction(&tr);
    QSconti.SetSQL(QString::fromUtf8(kDiscountSql));
    // Edits to the discount grid go through the lock statement, then the update statement, both
    // keyed by the row's old publisher and series.
    QSconti.SetLockSQL(QString::fromUtf8(kDiscountLockSql));
    QSconti.SetUpdateSQL(QString::fromUtf8(kDiscountUpdateSql));
    QSconti.SetTag(1);

    UniQuery.SetName(QStringLiteral("UniQuery"));
    UniQuery.SetTransaction(&tr);

    FBSconti.SetName(QStringLiteral("FBSconti"));
    FBSconti.SetTransaction(&tr);
    // The recount script, which commits by itself between its steps.
    FBSconti.SetSQL(QString::fromUtf8(kRecountSql));
    FBUpdate.SetName(QStringLiteral("FBUpdate"));
    FBUpdate.SetTransaction(&tr);
    spDuplicaLibri.SetName(QStringLiteral("spDuplicaLibri"));
    spDuplicaLibri.SetTransaction(&tr);
    spDuplicaLibri.SetStoredProcName(QStringLiteral("DUPLICA_LIBRI"));

    Timer1.setSingleShot(true);
    // Single-shot, 100 ms: each start restarts the wait, so several starts close together end in
    // one OnImagesRefresh call, and in none when no handler is set.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        if (OnImagesRefresh)
            OnImagesRefresh();
    });

    // Binds each named data source to its set; m_shownSets gets each bound set once.
    const struct
    {
        DataSource *source;
        DataSet *set;
        const char *name;
    } sources[] = {
        {&DSLibriEdit, &TLibri, "DSLibriEdit"},
        {&DSLibriBrowse, &Varnok, "DSLibriBrowse"},
        {&DSAutori, &TAutori, "DSAutori"},
        {&DSAutoriAux, &TAutoriAux, "DSAutoriAux"},
        {&DSAutoriLibri, &TAutoriLibri, "DSAutoriLibri"},
        {&DSCategorie, &TCategorie, "DSCategorie"},
        {&DSCollane, &TCollane, "DSCollane"},
        {&DSEditori, &TEditori, "DSEditori"},
        {&DSLingue, &TLingue, "DSLingue"},
        {&DSSconti, &QSconti, "DSSconti"},
        {&DSFormati, &TFormati, "DSFormati"},
        {&DSImmagini, &TImmagini, "DSImmagini"},
        {&DSLingueEX, &TLingueEX, "DSLingueEX"},
        {&DSLingueSubt, &TLingueSubt, "DSLingueSubt"},
        {&DSParole, &TParole, "DSParole"},
        {&DSParoleLibri, &TParoleLibri, "DSParoleLibri"},
        {&DSSupporti, &TSupporti, "DSSupporti"},
        {&DSTipoAudio, &TTipoAudio, "DSTipoAudio"},
        {&DSTipoAut, &TTipoAut, "DSTipoAut"},
        {&DSStat, &TStat, "DSStat"},
    };
    for (const auto &s : sources) {
        s.source->SetName(QString::fromLatin1(s.name));
        s.source->SetDataSet(s.set);
        if (!m_shownSets.contains(s.set))
            m_shownSets << s.set;
    }
    // These six keep a fixed auto-edit setting. ApplyAutoEdit leaves them out, so the preference
    // changes only the other sources.
    DSAutoriLibri.SetAutoEdit(true);
    DSParoleLibri.SetAutoEdit(true);
    DSAutoriAux.SetAutoEdit(true);
    DSLibriBrowse.SetAutoEdit(false);
    DSTipoAut.SetAutoEdit(false);
    DSStat.SetAutoEdit(false);
    ApplyAutoEdit(prefs().AutoEdit);
}

void TArc::ApplyAutoEdit(bool autoEdit)
{
    // Every source without a fixed setting in defineDataSets.
    for (DataSource *ds : {&DSLibriEdit, &DSParole, &DSAutori, &DSEditori, &DSCollane, &DSLingue, &DSCategorie,
                           &DSFormati, &DSSupporti, &DSTipoAudio, &DSSconti, &DSLingueEX, &DSLingueSubt, &DSImmagini})
        ds->SetAutoEdit(autoEdit);
}

void TArc::defineFields()
{
    // Coded fields of the edit table and the browse query.
    for (DataSet *ds : {static_cast<DataSet *>(&TLibri), static_cast<DataSet *>(&Varnok)}) {
        // Both sets get the same coded fields, so the browse grid and the editor show codes as the
        // same texts once FillCodedLists fills them.
        ds->AddField<TListField>(QStringLiteral("TIPO"));
        ds->AddField<TListField>(QStringLiteral("STATO"));
        ds->AddField<TListField>(QStringLiteral("LETTO"));
        auto &antologia = ds->AddField<TIntBoolField>(QStringLiteral("ANTOLOGIA"));
        // 0 shows as NO, 1 as SI.
        antologia.SetDisplayValues(QStringLiteral("NO;SI"));
        for (const char *money : {"PREZZO", "COMPRAPREZZO"}) {
            Field &f = ds->AddField<Field>(QString::fromLatin1(money), FieldType::Float);
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
            if (ds == &Varnok)
                f.SetEditFormat(QStringLiteral("0"));
        }
        Field &lem = ds->AddField<Field>(QStringLiteral("LEM"), FieldType::Float);
        lem.SetDisplayFormat(QStringLiteral("0.00"));
        // The browse query edits LEM with no decimals, the editor with two.
        lem.SetEditFormat(ds == &Varnok ? QStringLiteral("0") : QStringLiteral("0.00"));
        for (const char *date : {"VENDIDATA", "COMPRADATA"}) {
            Field &f = ds->AddField<Field>(QString::fromLatin1(date), FieldType::Date);
            f.SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
            f.SetEditMask(QStringLiteral("99/99/9999;1; "));
            // The editor shows and parses its dates itself: empty for null, and typed text goes
            // through ApplyTypedDate with today's date taken from appClock().
            if (ds == &TLibri) {
                f.OnGetText = [](Field &fld, QString &text, bool) {
                    text = fld.IsNull() ? QString() : fld.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
                };
                f.OnSetText = [](Field &fld, const QString &text) { ApplyTypedDate(fld, text, appClock().today()); };
            }
        }
    }
    // The browse query's code columns translate typed filter texts through their pick lists.
    for (const char *tagged : {"TIPO", "LETTO", "ANTOLOGIA"})
        Varnok.FieldByName(QString::fromLatin1(tagged)).SetTag(2);
    Varnok.AddCalcField(QStringLiteral("cSTATO"), FieldType::String, 20).SetDisplayLabel(QStringLiteral("STATO"));
    Varnok.AddCalcField(QStringLiteral("ALTRI"), FieldType::String, 500);
    // cSTATO gets a value only while ExportInProgress is set, from StateExportText.
    Varnok.OnCalcFields = [this](DataSet &ds) {
        if (ExportInProgress)
            ds.FieldByName(QStringLiteral("cSTATO"))
                .SetAsString(StateExportText(ds.FieldByName(QStringLiteral("STATO")).AsVariant()));
    };

    // Lookup fields of the item.
    TLibri.AddLookupField(QStringLiteral("cCategoria"), FieldType::String, 50, QStringLiteral("CATEGORIA"),
                          TCategorieAux, QStringLiteral("ID"), QStringLiteral("NOME"));
    // Each lookup takes the item's named key field, finds that value in the lookup set's ID and
    // shows its NOME; OpenCatalogue opens these lookup sets before TLibri.
    TLibri.AddLookupField(QStringLiteral("cEditore"), FieldType::String, 100, QStringLiteral("EDITORE"), TEditoriAux,
                          QStringLiteral("ID"), QStringLiteral("NOME"));
    TLibri.AddLookupField(QStringLiteral("cCollana"), FieldType::String, 100, QStringLiteral("COLLANA"), TCollaneAux,
                          QStringLiteral("ID"), QStringLiteral("NOME"));
    TLibri.AddLookupField(QStringLiteral("cSupporto"), FieldType::String, 32, QStringLiteral("SUPPORTO"), TSupportiAux,
                          QStringLiteral("ID"), QStringLiteral("NOME"));
    TLibri.AddLookupField(QStringLiteral("cFormato"), FieldType::String, 32, QStringLiteral("FORMATO"), TFormatiAux,
                          QStringLiteral("ID"), QStringLiteral("NOME"));
    TLibri.AddLookupField(QStringLiteral("cAudio"), FieldType::String, 20, QStringLiteral("AUDIO"), TTipoAudioAux,
                          QStringLiteral("ID"), QStringLiteral("NOME"));
    // cSconto is keyed by the item's own ID in the discount view and shows that row's SCONTO as a
    // read-only percentage.
    Field &sconto = TLibri.AddLookupField(QStringLiteral("cSconto"), FieldType::Float, 0, QStringLiteral("ID"), TSconti,
                                          QStringLiteral("ID"), QStringLiteral("SCONTO"));
    sconto.SetDisplayFormat(QStringLiteral("0 %"));
    sconto.SetReadOnly(true);

    TAutoriLibri.AddField<TListField>(QStringLiteral("TIPO"));
    TAutoriLibri.AddLookupField(QStringLiteral("cAutore"), FieldType::String, 100, QStringLiteral("AUTORE"), TAutoriAux,
                                QStringLiteral("ID"), QStringLiteral("NOME"));
    // The language lists look up TLingue itself, which OpenCatalogue opens before them.
    TLingueEX.AddLookupField(QStringLiteral("cLingua"), FieldType::String, 20, QStringLiteral("LINGUA"), TLingue,
                             QStringLiteral("ID"), QStringLiteral("NOME"));
    TLingueSubt.AddLookupField(QStringLiteral("cLingua"), FieldType::String, 20, QStringLiteral("LINGUA"), TLingue,
                               QStringLiteral("ID"), QStringLiteral("NOME"));
    TParoleLibri.AddLookupField(QStringLiteral("cParola"), FieldType::String, 32, QStringLiteral("PAROLA"), TParole,
                                QStringLiteral("ID"), QStringLiteral("PAROLA"));
    // The same texts, in the same code order, as CoverImages::KindTexts(); the two lists are kept
    // apart, so a change must go to both.
    auto &imageKind = TImmagini.AddField<TListField>(QStringLiteral("TIPO"));
    imageKind.SetDisplayValues({QStringLiteral("Prima di Copertina"), QStringLiteral("Altre copertine"),
                                QStringLiteral("Interno"), QStringLiteral("Varie")});

    QSconti.AddField<Field>(QStringLiteral("CEDITORE"), FieldType::String, 100)
        .SetDisplayLabel(QStringLiteral("EDITORE"));
    Field &collana = QSconti.AddField<Field>(QStringLiteral("CCOLLANA"), FieldType::String, 100);
    collana.SetDisplayLabel(QStringLiteral("COLLANA"));
    // The update statement writes only SCONTO; the series name and the count are marked read-only
    // here.
    collana.SetReadOnly(true);
    QSconti.AddField<Field>(QStringLiteral("NUMLIBRI"), FieldType::Integer).SetReadOnly(true);
}

void TArc::FillCodedLists(bool commerce)
{
    // Codes are list positions: TIPO runs from 0 Libro to 7 Audiolibro, LETTO from 0 NO to 4
    // Consultazione.
    const QStringList kinds = {QStringLiteral("Libro"),   QStringLiteral("Musica"),    QStringLiteral("Film"),
                               QStringLiteral("Fumetto"), QStringLiteral("Altro"),     QStringLiteral("Ebook"),
                               QStringLiteral("Rivista"), QStringLiteral("Audiolibro")};
    // State 0 is "Da vendere" in commerce mode and "Archivio" otherwise; 1 to 6 come from
    // laterStateNames().
    const QStringList states =
        QStringList{commerce ? QStringLiteral("Da vendere") : QStringLiteral("Archivio")} + laterStateNames();
    const QStringList read = {QStringLiteral("NO"), QStringLiteral("SI"), QStringLiteral("In lettura"),
                              QStringLiteral("Abbandonato"), QStringLiteral("Consultazione")};
    for (DataSet *ds : {static_cast<DataSet *>(&TLibri), static_cast<DataSet *>(&Varnok)}) {
        static_cast<TListField &>(ds->FieldByName(QStringLiteral("TIPO"))).SetDisplayValues(kinds);
        static_cast<TListField &>(ds->FieldByName(QStringLiteral("STATO"))).SetDisplayValues(states);
        static_cast<TListField &>(ds->FieldByName(QStringLiteral("LETTO"))).SetDisplayValues(read);
    }
    // The role names from LoadAuthorRoles, without the empty entries left for unused IDs.
    QStringList roles;
    for (const QString &r : AuthorRoleNames)
        if (!r.isEmpty())
            roles << r;
    static_cast<TListField &>(TAutoriLibri.FieldByName(QStringLiteral("TIPO"))).SetDisplayValues(roles);
}

void TArc::Connect()
{
    // Refused until the constructor has defined every data set; the message is the only effect.
    if (!m_allowConnect) {
        userDialogs().message(QStringLiteral("Errore:"),
                              QStringLiteral("Disconnetti il database nell'IDE e ricompila!"),
                              UserDialogs::Icon::Error);
        return;
    }
    Preferences &p = prefs();
    const CatalogueLocation loc = CatalogueLocation::parse(p.RequestedDatabase, AppPaths::programFolder());
    p.DatabaseBaseName = loc.baseName;
    // If attach throws, the exception reaches the caller before any state below is reset, and
    // CurrentDatabase keeps its former value.
    UCFireBird.attach(loc.server, loc.path, catalogueLogin(loc.server));
    // A new attachment counts its writes from zero, in a catalogue whose tables may differ.
    BrowseAuthorTexts.Reset();
    m_writeCounts.clear();
    m_tableNames.clear();
    m_sourcesOfViews.clear();
    // Set only after a successful attach, so it names the catalogue actually attached.
    p.CurrentDatabase = p.RequestedDatabase;
    // A copy killed half-way leaves the file in backup mode, its changes piling up in the delta file.
    try {
        // A failure here only warns; the connection stays attached.
        if (BackupMode::endLeftOver(UCFireBird))
            qInfo("The catalogue was left in backup mode: brought back to normal.");
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("OpenDB"),
                              QStringLiteral("Il database è rimasto in modalità backup e non riesco a riportarlo "
                                             "alla normalità: ") +
                                  ErrorText(e),
                              UserDialogs::Icon::Warning);
    }
}

fb::Credentials TArc::catalogueLogin(const QString &server)
{
    // The embedded engine needs no password; a server gets the configured one.
    const Preferences &p = prefs();
    return {p.FirebirdUser, server.isEmpty() ? QString() : p.FirebirdPassword};
}

void TArc::CloseConnection()
{
    // Data sets close before the detach, as in the destructor; a failed detach is swallowed.
    for (DataSet *ds : AllDataSets())
        ds->Close();
    BrowseAuthorTexts.Reset();
    try {
        UCFireBird.detach();
    } catch (const std::exception &) {
    }
}

void TArc::OpenCatalogue(bool openBrowse, bool checkSchema)
{
    try {
        // CheckSchema closes every set and may connect; a false return stops here with nothing
        // opened.
        if (checkSchema && !CheckSchema())
            return;
        if (!Connected())
            Connect();
        // Connect returns without attaching while connecting is not yet allowed; then nothing
        // opens.
        if (!Connected())
            return;
        // Lookup sources open before the sets whose lookup fields read them: TLingue before
        // TLingueEX and TLingueSubt, TParole before TParoleLibri, TAutoriAux before TAutoriLibri,
        // and all of TLibri's before TLibri.
        for (DataSet *ds : {static_cast<DataSet *>(&TLingue),       static_cast<DataSet *>(&TFormatiAux),
                            static_cast<DataSet *>(&TFormati),      static_cast<DataSet *>(&TImmagini),
                            static_cast<DataSet *>(&TLingueEX),     static_cast<DataSet *>(&TLingueSubt),
                            static_cast<DataSet *>(&TParole),       static_cast<DataSet *>(&TParoleLibri),
                            static_cast<DataSet *>(&TTipoAudioAux), static_cast<DataSet *>(&TTipoAudio),
                            static_cast<DataSet *>(&TTipoAut),      static_cast<DataSet *>(&TSupportiAux),
                            static_cast<DataSet *>(&TSupporti),     static_cast<DataSet *>(&TCategorieAux),
                            static_cast<DataSet *>(&TCategorie),    static_cast<DataSet *>(&TCollaneAux),
                            static_cast<DataSet *>(&TCollane),      static_cast<DataSet *>(&TEditoriAux),
                            static_cast<DataSet *>(&TEditori),      static_cast<DataSet *>(&TAutoriAux),
                            static_cast<DataSet *>(&TAutori),       static_cast<DataSet *>(&QSconti),
                            static_cast<DataSet *>(&TSconti),       static_cast<DataSet *>(&TLibriAux),
                            static_cast<DataSet *>(&TAutoriLibri),  static_cast<DataSet *>(&QAutoriLibri)})
            ds->Open();
        // The role names are loaded before TLibri opens; FillCodedLists reads them for the author
        // role pick list.
        LoadAuthorRoles();
        TLibri.Open();
        // The statistics views count the whole catalogue: they open when
        // their page first asks, and with the catalogue from then on.
        if (m_statisticsUsed)
            TStat.Open();
        // The browse mode goes back to 0 at each open.
        Varnok.ParamByName(QStringLiteral("Modo")).SetAsInteger(0);
        if (openBrowse)
            Varnok.Open();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // An EAbort ends the open silently; other errors are shown, and the sets opened before the
        // error stay open.
        userDialogs().message(QStringLiteral("OpenDB"), ErrorText(e), UserDialogs::Icon::Error);
    }
}

void TArc::LoadAuthorRoles()
{
    AuthorRoleNames.clear();
    AuthorRoleShortNames.clear();
    // Closed so that the cleared order applies on the next open; the first pass only needs every
    // ID, in any order.
    TTipoAut.Close();
    TTipoAut.SetOrderFields(QString());
    TTipoAut.Open();
    int highest = -1;
    for (TTipoAut.First(); !TTipoAut.Eof(); TTipoAut.Next())
        highest = std::max(highest, TTipoAut.FieldByName(QStringLiteral("ID")).AsInteger());
    // One empty slot per ID up to the highest, so both lists are indexed by ID. Example: IDs 0, 1
    // and 3 give four slots with slot 2 left empty; no rows leave both lists empty.
    for (int i = 0; i <= highest; ++i) {
        AuthorRoleNames << QString();
        AuthorRoleShortNames << QString();
    }
    // Reopened in DESCR order, the order defineDataSets gave it.
    TTipoAut.SetOrderFields(QStringLiteral("DESCR"));
    TTipoAut.Open();
    for (TTipoAut.First(); !TTipoAut.Eof(); TTipoAut.Next()) {
        const int id = TTipoAut.FieldByName(QStringLiteral("ID")).AsInteger();
        // Negative IDs have no slot.
        if (id < 0)
            continue;
        AuthorRoleNames[id] = TTipoAut.FieldByName(QStringLiteral("DESCR")).AsString();
        AuthorRoleShortNames[id] = TTipoAut.FieldByName(QStringLiteral("SHORT")).AsString();
    }
}

void TArc::ReopenBrowse()
{
    // The WHERE applies at open, so the query is closed, its WHERE cleared and rebuilt from the
    // status and keyword conditions, then reopened.
    Varnok.Close();
    Varnok.DeleteWhere();
    if (!StatusCondition.isEmpty())
        Varnok.AddWhere(StatusCondition);
    if (!KeywordCondition.isEmpty())
        Varnok.AddWhere(KeywordCondition);
    Varnok.Open();
}

QString TArc::StateExportText(const QVariant &state)
{
    if (state.isNull())
        return QString();
    // A leading empty name makes state 0 export as empty text. Example: 2 gives "Venduto"; 7, -1
    // or null give empty.
    static const QStringList names = QStringList{QString()} + laterStateNames();
    const int code = state.toInt();
    return code >= 0 && code < names.size() ? names[code] : QString();
}

bool TArc::ApplyTypedDate(Field &field, const QString &typed, const QDate &today)
{
    const DateEntry::Result r = DateEntry::parse(typed, today);
    // The OnSetText handler of TLibri's dates ignores the returned flag.
    switch (r.outcome) {
    case DateEntry::Outcome::Clear:
        field.Clear();
        return true;
    case DateEntry::Outcome::Set:
        field.SetAsDate(r.date);
        return true;
    case DateEntry::Outcome::Invalid:
        break; // dropped without a message; the stored date stays
    }
    return false;
}
