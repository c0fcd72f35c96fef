/*
 * Edits the stored repeated-insertion values in a modal dialog. Every showing calls FormShow,
 * which copies prefs().Ripeti into the controls: the filled author slots become rows of the
 * in-memory table m_autori, and the five lookup keys go into the one unposted row of m_valori that
 * the lookup boxes edit. bOKClick writes everything back and compacts the author rows into slots.
 * Annulla leaves the stored values untouched, but bPulisci resets them at once.
 */
#include "browse/editor/RepeatWindow.h"

#include "browse/logic/RepeatedValues.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/MemTable.h"
#include "catalogue/data/SqlQuery.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/GridHelpers.h"
#include "widgets/VerticalNavigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAutore = QStringLiteral("Autore");
const QString kTipo = QStringLiteral("Tipo");

// Keys of 0 or below mean no choice and become null, so the box shows empty; 0 gives null and 15
// stays 15. bOKClick turns null back into 0.
QVariant keyOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

} // namespace

TFRipeti::TFRipeti(TArc &arc, QWidget *parent) : PlacedDialog(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FRipeti"));
    SetRemembersSize(false);
    setWindowTitle(QStringLiteral("Inserimenti ripetuti"));
    setModal(true);

    // The lookups' values live in one row being edited, so the boxes can
    // hold a choice and a right click can clear it.
    m_valori = std::make_unique<MemTable>();
    // There is one integer field per lookup box, and each name must match the data field a box is
    // bound to below.
    for (const char *name : {"Editore", "Collana", "Categoria", "Lingua", "LinguaOrig"})
        m_valori->AddField(QString::fromLatin1(name), FieldType::Integer);
    m_valori->CreateDataSet();
    m_dsValori = std::make_unique<DataSource>(m_valori.get());

    m_nomi = std::make_unique<SqlQuery>(&arc.TransFB, QStringLiteral("SELECT ID, NOME FROM AUTORI ORDER BY NOME"));
    m_nomi->SetName(QStringLiteral("QAutoriRipeti"));
    m_autori = std::make_unique<MemTable>();
    m_autori->AddField(kAutore, FieldType::Integer);
    m_autori->AddField<TListField>(kTipo);
    // cAutore shows, in up to 100 characters, the NOME of the m_nomi row whose ID equals Autore;
    // the grid's first column displays it.
    m_autori->AddLookupField(QStringLiteral("cAutore"), FieldType::String, 100, kAutore, *m_nomi,
                             QStringLiteral("ID"), QStringLiteral("NOME"));
    m_autori->CreateDataSet();
    // Inserting is refused once the table holds RepeatDefaults::Slots rows, so there are never
    // more rows than slots to save them in.
    m_autori->BeforeInsert = [this](DataSet &) { vtAutoriBeforeInsert(); };
    // A new author row starts with role code 0.
    m_autori->OnNewRecord = [](DataSet &ds) { ds.FieldByName(kTipo).SetAsInteger(0); };
    m_dsAutori = std::make_unique<DataSource>(m_autori.get());

    m_dsEditori = std::make_unique<DataSource>(&arc.TEditoriAux);
    m_dsCollane = std::make_unique<DataSource>(&arc.TCollaneAux);
    m_dsCategorie = std::make_unique<DataSource>(&arc.TCategorieAux);
    m_dsLingue = std::make_unique<DataSource>(&arc.TLingue);
    for (DataSource *ds : {m_dsEditori.get(), m_dsCollane.get(), m_dsCategorie.get(), m_dsLingue.get()})
        ds->SetAutoEdit(false);

    // Each box lists the NOME of its source's rows and stores the chosen ID in FIELD of m_valori's
    // single row.
    const auto lookupBox = [this](const QString &name, const QString &field, DataSource *list) {
        auto *box = new DBLookupComboBox(this);
        box->setObjectName(name);
        box->SetListSource(list);
        box->SetKeyField(QStringLiteral("ID"));
        box->SetListField(QStringLiteral("NOME"));
        box->SetDataSource(m_dsValori.get());
        box->SetDataField(field);
        // Names of publishers and series are long: room for about 40 characters.
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 40);
        // Every box, not only lkCollana, sends its clear request to lkCollanaMouseUp.
        connect(box, &DBLookupComboBox::clearRequested, this, [this, box] { lkCollanaMouseUp(box); });
        return box;
    };
    lkEditore = lookupBox(QStringLiteral("lkEditore"), QStringLiteral("Editore"), m_dsEditori.get());
    lkCollana = lookupBox(QStringLiteral("lkCollana"), QStringLiteral("Collana"), m_dsCollane.get());
    lkCategoria = lookupBox(QStringLiteral("lkCategoria"), QStringLiteral("Categoria"), m_dsCategorie.get());
    lkLingua = lookupBox(QStringLiteral("lkLingua"), QStringLiteral("Lingua"), m_dsLingue.get());
    // Both language boxes share one list source, so they offer the same languages.
    lkLinguaOrig = lookupBox(QStringLiteral("lkLinguaOrig"), QStringLiteral("LinguaOrig"), m_dsLingue.get());

    const auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    eCompratoda = line(QStringLiteral("eCompratoda"));
    ePosizione = line(QStringLiteral("ePosizione"));
    eNovita = line(QStringLiteral("eNovita"));
    dtCompratoil = new QDateEdit(this);
    dtCompratoil->setObjectName(QStringLiteral("dtCompratoil"));
    dtCompratoil->setCalendarPopup(true);
    dtCompratoil->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    sbUsaCompratoil = new QToolButton(this);
    sbUsaCompratoil->setObjectName(QStringLiteral("sbUsaCompratoil"));
    sbUsaCompratoil->setCheckable(true);
    sbUsaCompratoil->setText(QStringLiteral("Usa"));
    sbUsaCompratoil->setToolTip(QStringLiteral("Attiva l'uso della data"));

    cbStato = new QComboBox(this);
    cbStato->setObjectName(QStringLiteral("cbStato"));
    cbTipo = new QComboBox(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));

    gAutori = new DBGrid(this);
    gAutori->setObjectName(QStringLiteral("gAutori"));
    gAutori->SetDataSource(m_dsAutori.get());
    gAutori->SetColumns(
        {DBGridColumn(QStringLiteral("cAutore"), QStringLiteral("Autore/Traduttore/Illustratore/etc"), 220),
         DBGridColumn(kTipo, QStringLiteral("Tipo"), 100)});
    WheelGrid(gAutori);
    vtAutori = new TDBVerticalNavigator(this);
    vtAutori->setObjectName(QStringLiteral("vtAutori"));
    vtAutori->SetDataSource(m_dsAutori.get());
    // Only insert and delete are offered, and a delete asks no confirmation; an insert still
    // passes the table's BeforeInsert check.
    vtAutori->SetVisibleButtons(navBit(NavButton::Insert) | navBit(NavButton::Delete));
    vtAutori->SetConfirmDelete(false);
    vtAutori->SetHints(NavigatorHints());
    vtAutori->SetShowHint(true);

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    bAnnulla->setObjectName(QStringLiteral("bAnnulla"));
    bPulisci = new QPushButton(QStringLiteral("&Pulisci"), this);
    bPulisci->setObjectName(QStringLiteral("bPulisci"));
    connect(bOK, &QPushButton::clicked, this, &TFRipeti::bOKClick);
    // Annulla only rejects: values reach prefs().Ripeti only in bOKClick or bPulisciClick.
    connect(bAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPulisci, &QPushButton::clicked, this, &TFRipeti::bPulisciClick);

    auto *g = new QGridLayout;
    // Puts the caption in column C, buddied to W, and W in column C + 1, so the lookups fill
    // columns 0–1 and the other fields columns 2–3.
    const auto row = [&](int r, int c, const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1);
    };
    row(0, 0, QStringLiteral("Editore"), lkEditore);
    row(1, 0, QStringLiteral("Collana"), lkCollana);
    row(2, 0, QStringLiteral("Categoria"), lkCategoria);
    row(3, 0, QStringLiteral("Lingua"), lkLingua);
    row(4, 0, QStringLiteral("Lingua orig."), lkLinguaOrig);
    row(0, 2, QStringLiteral("Comprato da"), eCompratoda);
    auto *dateRow = new QWidget(this);
    auto *dh = new QHBoxLayout(dateRow);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->addWidget(dtCompratoil, 1);
    dh->addWidget(sbUsaCompratoil);
    row(1, 2, QStringLiteral("Comprato il"), dateRow);
    row(2, 2, QStringLiteral("Posizione"), ePosizione);
    row(3, 2, QStringLiteral("Novità"), eNovita);
    row(4, 2, QStringLiteral("Stato"), cbStato);
    row(5, 2, QStringLiteral("Tipo"), cbTipo);
    auto *authors = new QHBoxLayout;
    authors->addWidget(gAutori, 1);
    authors->addWidget(vtAutori);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bPulisci);
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bAnnulla);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(authors, 1);
    v->addLayout(buttons);
}

// The unique_ptr members are destroyed only after this body runs, so the child widgets deleted
// here go before the tables and sources they are bound to.
TFRipeti::~TFRipeti()
{
    // Controls first: they hold links to the tables and sources below.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void TFRipeti::showEvent(QShowEvent *e)
{
    // FormShow runs before the base handler, so each showing reloads the stored values and drops
    // whatever a cancelled earlier showing left in the controls.
    FormShow();
    PlacedDialog::showEvent(e);
}

// Role names come from AuthorRoleNames by index, and empty entries are skipped while the codes
// keep their index. For example, names {"A", "", "C"} let the Tipo field show A and C for codes 0
// and 2, and the grid's second column offers A and C.
void TFRipeti::fillRoleNames()
{
    QStringList names;
    std::vector<int> codes;
    for (int id = 0; id < m_arc.AuthorRoleNames.size(); ++id)
        if (!m_arc.AuthorRoleNames[id].isEmpty()) {
            names << m_arc.AuthorRoleNames[id];
            codes.push_back(id);
        }
    static_cast<TListField &>(m_autori->FieldByName(kTipo)).SetDisplayValues(names, codes);
    gAutori->SetColumnPickList(1, names);
    QStringList authorNames;
    try {
        // Read again at every showing, so authors added meanwhile are there.
        m_nomi->Close();
        m_nomi->Open();
        m_nomi->FetchAll();
        // The loop visits the fetched rows numbered 1 up to FetchedCount.
        for (int r = 1; r <= m_nomi->FetchedCount(); ++r)
            m_nomi->WithRecord(r, [&] { authorNames << m_nomi->FieldByName(QStringLiteral("NOME")).AsString(); });
    } catch (const std::exception &) {
        // No catalogue open: the grid shows no names and offers none.
    }
    // After a failed read authorNames is still empty, so the first column's pick list is cleared
    // rather than left holding older names.
    gAutori->SetColumnPickList(0, authorNames);
}

void TFRipeti::FormShow()
{
    const RepeatDefaults &v = prefs().Ripeti;
    fillRoleNames();
    MemTable &a = *m_autori;
    a.CheckBrowseMode();
    a.EmptyTable();
    for (int i = 0; i < RepeatDefaults::Slots; ++i) {
        // Slots holding 0 are skipped, so the rows are the filled slots in slot order.
        if (v.Autore[size_t(i)] == 0)
            continue;
        a.Append();
        a.FieldByName(kAutore).SetAsInteger(v.Autore[size_t(i)]);
        a.FieldByName(kTipo).SetAsInteger(v.TipoAutore[size_t(i)]);
        a.Post();
    }
    a.First();

    MemTable &k = *m_valori;
    k.CheckBrowseMode();
    k.EmptyTable();
    // The values row is appended and left unposted: the lookup boxes edit it in place, and
    // bOKClick reads its fields as they stand.
    k.Append();
    k.FieldByName(QStringLiteral("Editore")).SetAsVariant(keyOrNull(v.Editore));
    k.FieldByName(QStringLiteral("Collana")).SetAsVariant(keyOrNull(v.Collana));
    k.FieldByName(QStringLiteral("Categoria")).SetAsVariant(keyOrNull(v.Categoria));
    k.FieldByName(QStringLiteral("Lingua")).SetAsVariant(keyOrNull(v.Lingua));
    k.FieldByName(QStringLiteral("LinguaOrig")).SetAsVariant(keyOrNull(v.LinguaOrig));

    eCompratoda->setText(v.Compratoda);
    ePosizione->setText(v.Posizione);
    eNovita->setText(v.Novita);
    // A stored date that is not valid shows today's date instead.
    dtCompratoil->setDate(v.Compratoil.isValid() ? v.Compratoil : appClock().today());
    sbUsaCompratoil->setChecked(v.UsaCompratoil);

    cbStato->clear();
    cbStato->addItems(static_cast<TListField &>(m_arc.TLibri.FieldByName(QStringLiteral("STATO"))).DisplayValues());
    // A stored index past the list's end becomes -1, no selection; for example, 5 with four
    // entries gives -1. A -1 saved by bOKClick stays -1.
    cbStato->setCurrentIndex(v.Stato < cbStato->count() ? v.Stato : -1);
    cbTipo->clear();
    cbTipo->addItems(static_cast<TListField &>(m_arc.TLibri.FieldByName(QStringLiteral("TIPO"))).DisplayValues());
    cbTipo->setCurrentIndex(v.Tipo < cbTipo->count() ? v.Tipo : -1);
}

// Author slots are cleared first and then filled from the rows in order, skipping rows without an
// author, so gaps close up. For example, rows (12, role 3), (empty), (7, role 1) give Autore 12,
// 7, 0… and TipoAutore 3, 1, 0…. Rows past RepeatDefaults::Slots are dropped.
void TFRipeti::bOKClick()
{
    RepeatDefaults &v = prefs().Ripeti;
    MemTable &a = *m_autori;
    a.CheckBrowseMode();
    v.Autore.fill(0);
    v.TipoAutore.fill(0);
    int slot = 0;
    for (a.First(); !a.Eof() && slot < RepeatDefaults::Slots; a.Next()) {
        const Field &author = a.FieldByName(kAutore);
        if (author.IsNull() || author.AsInteger() == 0)
            continue; // a row left without a name
        v.Autore[size_t(slot)] = author.AsInteger();
        v.TipoAutore[size_t(slot)] = a.FieldByName(kTipo).AsInteger();
        ++slot;
    }
    const auto key = [this](const char *name) {
        const Field &f = m_valori->FieldByName(QString::fromLatin1(name));
        // A null key, from a box left empty or cleared, is stored as 0, which FormShow turns back
        // into null.
        return f.IsNull() ? 0 : f.AsInteger();
    };
    v.Editore = key("Editore");
    v.Collana = key("Collana");
    v.Categoria = key("Categoria");
    v.Lingua = key("Lingua");
    v.LinguaOrig = key("LinguaOrig");
    v.Compratoda = CutRepeatText(eCompratoda->text());
    v.Posizione = CutRepeatText(ePosizione->text());
    v.Novita = CutRepeatText(eNovita->text());
    v.Compratoil = dtCompratoil->date();
    v.UsaCompratoil = sbUsaCompratoil->isChecked();
    // currentIndex is -1 when no entry is chosen, and -1 is stored as it is.
    v.Stato = cbStato->currentIndex();
    v.Tipo = cbTipo->currentIndex();
    accept();
}

// The values are reset in prefs().Ripeti at once, so a later Annulla does not bring them back;
// FormShow then shows the reset values.
void TFRipeti::bPulisciClick()
{
    ClearRepeatDefaults(prefs().Ripeti, appClock().today());
    FormShow();
}

void TFRipeti::vtAutoriBeforeInsert()
{
    // Abort stops the insert when the table already holds RepeatDefaults::Slots rows, more than
    // bOKClick could store.
    if (m_autori->RecordCount() >= RepeatDefaults::Slots)
        Abort();
}

// All five lookup boxes share this handler, and the box that asked is passed in.
void TFRipeti::lkCollanaMouseUp(DBLookupComboBox *box)
{
    ClearBoundField(box);
}
