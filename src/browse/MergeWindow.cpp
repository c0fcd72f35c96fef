/*
 * A dialog for merging duplicate lookup values, with one page for each of the four kinds and the
 * tab bar hidden. Each page has two drop-downs: the value to keep and the value to delete. Beside
 * each sits its ID and the count from LookupMerge::Count. Prepare (or Run, which also shows the
 * dialog modally) reloads the kind's list table, fills both drop-downs, preselects the value to
 * delete, switches to that page and refreshes the labels. Choosing in a drop-down recounts,
 * "&Scambia" swaps the sides, and "&Unisci" hands both keys and the "Cancella" box to
 * LookupMerge::Merge and then accepts. The window's position is restored when it is shown and
 * saved when it is hidden.
 */
#include "browse/MergeWindow.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/SqlTable.h"
#include "widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using LookupMerge::Kind;

namespace {

// The tabs are added in this order, but each page's widgets are stored at Pages[size_t(kind)]
// through pageOf, not at the tab's position.
const Kind kKinds[] = {Kind::Autori, Kind::Collane, Kind::Editori, Kind::Categorie};

// A child label; the object name is set only when one is given, so caption-only labels keep an
// empty name.
QLabel *label(QWidget *parent, const QString &text, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace

MergeChoice::MergeChoice(QWidget *parent) : QComboBox(parent)
{
    setMinimumContentsLength(30);
    // activated fires only on the user's choice, not on setCurrentIndex, so SetKeyValue never
    // emits keyValueChanged and code that sets keys must call RefreshLabels itself.
    connect(this, &QComboBox::activated, this, &MergeChoice::keyValueChanged);
}

// Item 0 is a blank entry with null data meaning "nothing chosen". Each row then becomes "NOME
// (ID)" keyed by the integer ID, e.g. "Rossi  (12)" with key 12. Walking the table moves its
// cursor, so the record number read first is restored afterwards when it is positive. The key
// chosen before refilling is reselected, or the blank entry if that ID is gone.
void MergeChoice::Fill(SqlTable &table)
{
    const QVariant key = KeyValue();
    clear();
    addItem(QString(), QVariant());
    const int here = table.RecNo();
    for (table.First(); !table.Eof(); table.Next()) {
        const int id = table.FieldByName(QStringLiteral("ID")).AsInteger();
        addItem(QStringLiteral("%1  (%2)").arg(table.FieldByName(QStringLiteral("NOME")).AsString()).arg(id), id);
    }
    if (here > 0)
        table.SetRecNo(here);
    SetKeyValue(key);
}

QVariant MergeChoice::KeyValue() const
{
    // Index 0 (blank) and -1 (empty box) both give null.
    return currentIndex() > 0 ? currentData() : QVariant();
}

void MergeChoice::SetKeyValue(const QVariant &key)
{
    // A null key, or an ID not in the list, selects the blank entry; keys are compared as
    // integers.
    const int at = key.isNull() ? 0 : findData(key.toInt());
    setCurrentIndex(at < 0 ? 0 : at);
}

TFDataMerge::TFDataMerge(TArc &arc, QWidget *parent) : QDialog(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FDataMerge"));
    setWindowTitle(QStringLiteral("Unione dei valori doppi"));
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // With the tabs hidden, only Prepare switches pages.
    pages->tabBar()->hide();
    for (Kind kind : kKinds) {
        Page &p = pageOf(kind);
        const QString singular = LookupMerge::Singular(kind);
        p.page = new QWidget(pages);
        p.page->setObjectName(QStringLiteral("ts") + LookupMerge::PageCaption(kind));
        const auto lookup = [&](const char *side) {
            auto *box = new MergeChoice(p.page);
            box->setObjectName(QStringLiteral("lk") + singular + QString::fromLatin1(side));
            return box;
        };
        p.good = lookup("Good");
        p.bad = lookup("Bad");
        p.goodId = label(p.page, QString(), QStringLiteral("lGoodId"));
        p.badId = label(p.page, QString(), QStringLiteral("lBadId"));
        p.goodCount = label(p.page, QString(), QStringLiteral("lGoodCount"));
        p.badCount = label(p.page, QString(), QStringLiteral("lBadCount"));
        p.cancella = new QCheckBox(QStringLiteral("Cancella"), p.page);
        p.cancella->setObjectName(QStringLiteral("cbCancella"));
        // Deleting the merged-away value is the default.
        p.cancella->setChecked(true);
        p.unisci = new QPushButton(QStringLiteral("&Unisci"), p.page);
        p.unisci->setObjectName(QStringLiteral("bUnisci"));
        p.annulla = new QPushButton(QStringLiteral("Annulla"), p.page);
        p.annulla->setObjectName(QStringLiteral("bAnnulla"));
        p.scambia = new QPushButton(QStringLiteral("&Scambia"), p.page);
        p.scambia->setObjectName(QStringLiteral("bScambia"));

        auto *grid = new QGridLayout(p.page);
        grid->addWidget(label(p.page, QStringLiteral("ID")), 0, 2);
        grid->addWidget(label(p.page, QStringLiteral("Num. libri")), 0, 3);
        // With its drop-down as buddy the "&" marks the shortcut instead of showing.
        QLabel *keepCaption = label(p.page, singular + QStringLiteral(" da &Tenere"));
        keepCaption->setBuddy(p.good);
        QLabel *removeCaption = label(p.page, singular + QStringLiteral(" da &Cancellare"));
        removeCaption->setBuddy(p.bad);
        grid->addWidget(keepCaption, 1, 0);
        grid->addWidget(p.good, 1, 1);
        grid->addWidget(p.goodId, 1, 2);
        grid->addWidget(p.goodCount, 1, 3);
        grid->addWidget(removeCaption, 2, 0);
        grid->addWidget(p.bad, 2, 1);
        grid->addWidget(p.badId, 2, 2);
        grid->addWidget(p.badCount, 2, 3);
        grid->addWidget(p.cancella, 3, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(p.scambia);
        buttons->addStretch(1);
        buttons->addWidget(p.unisci);
        buttons->addWidget(p.annulla);
        grid->addLayout(buttons, 4, 0, 1, 4);
        pages->addTab(p.page, LookupMerge::PageCaption(kind));

        // Each lambda captures its kind, so every page's handlers act on that page's own widgets.
        connect(p.good, &MergeChoice::keyValueChanged, this, [this, kind] { RefreshLabels(kind); });
        connect(p.bad, &MergeChoice::keyValueChanged, this, [this, kind] { RefreshLabels(kind); });
        connect(p.unisci, &QPushButton::clicked, this, [this, kind] { MergeClick(kind); });
        connect(p.scambia, &QPushButton::clicked, this, [this, kind] { SwapClick(kind); });
        // Closing with "Annulla" makes Run return false.
        connect(p.annulla, &QPushButton::clicked, this, &QDialog::reject);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
}

TFDataMerge::~TFDataMerge() = default;

void TFDataMerge::Prepare(Kind kind, const QVariant &remove)
{
    SqlTable &list = LookupMerge::ListTable(m_arc, kind);
    // An open list is refreshed so that rows added since the last run appear in the drop-downs. A
    // failure is swallowed and the drop-downs are filled with whatever the table holds.
    try {
        if (!list.Active())
            list.Open();
        else
            list.Refresh();
    } catch (const std::exception &) {
        // The drop-downs show what the list holds.
    }
    Page &p = pageOf(kind);
    // The keep side keeps its previous choice through Fill when that ID still exists; only the
    // delete side is forced to REMOVE, which becomes blank when null.
    p.good->Fill(list);
    p.bad->Fill(list);
    p.bad->SetKeyValue(remove);
    pages->setCurrentWidget(p.page);
    RefreshLabels(kind);
}

bool TFDataMerge::Run(Kind kind, const QVariant &remove)
{
    Prepare(kind, remove);
    // MergeClick always accepts, so this is true after any "&Unisci" click, even when the merge
    // failed.
    return exec() == QDialog::Accepted;
}

void TFDataMerge::RefreshLabels(Kind kind)
{
    Page &p = pageOf(kind);
    const auto side = [&](MergeChoice *box, QLabel *id, QLabel *count) {
        const QVariant key = box->KeyValue();
        // Nothing chosen leaves the ID blank, but the count is still asked of LookupMerge::Count
        // with a null key.
        id->setText(key.isNull() ? QString() : QString::number(key.toInt()));
        count->setText(QString::number(LookupMerge::Count(m_arc, kind, key)));
    };
    side(p.good, p.goodId, p.goodCount);
    side(p.bad, p.badId, p.badCount);
}

void TFDataMerge::SwapClick(Kind kind)
{
    Page &p = pageOf(kind);
    const QVariant good = p.good->KeyValue();
    if (good.isNull())
        return; // nothing to move to the delete side
    // The delete side's key moves to the keep side even when it is null (blank).
    p.good->SetKeyValue(p.bad->KeyValue());
    p.bad->SetKeyValue(good);
    RefreshLabels(kind);
}

void TFDataMerge::MergeClick(Kind kind)
{
    Page &p = pageOf(kind);
    const QVariant good = p.good->KeyValue(), bad = p.bad->KeyValue();
    // True only for two different chosen IDs; e.g. keep 5 and delete 5 gives false. Merge itself
    // always receives the raw values.
    const bool both = !good.isNull() && !bad.isNull() && good.toInt() != bad.toInt();
    if (LookupMerge::Merge(m_arc, kind, good, bad, p.cancella->isChecked()) && both) {
        // The choices are cleared only after a successful merge of two different IDs; otherwise
        // they stay as they were.
        p.good->SetKeyValue(QVariant());
        p.bad->SetKeyValue(QVariant());
    }
    // Closed with OK also after an error (shown by the merge): the caller re-reads the table.
    accept();
}

void TFDataMerge::showEvent(QShowEvent *e)
{
    RestoreWindowPosition(this, true);
    QDialog::showEvent(e);
}

void TFDataMerge::hideEvent(QHideEvent *e)
{
    SaveWindowPosition(this);
    QDialog::hideEvent(e);
}
