/*
 * Looks up one ISBN in the book sources, shows each proposed field as a table row with a tick, and
 * on "Applica" writes the ticked rows through the item filler. Run drives the whole path: it
 * parses the ISBN, builds the lookup from the settings file, queries the sources and builds rows
 * against the filler's current values, shows the window, then passes Rows() to the filler. The
 * window keeps the rows it was given in m_rows, and only the tick column can be changed by the
 * user. Every early exit reports through userDialogs().
 */
#include "lookup/ui/LookupReviewWindow.h"

#include "core/Config.h"
#include "core/Seams.h"
#include "lookup/BookLookup.h"
#include "lookup/Isbn.h"
#include "lookup/ItemFiller.h"
#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the table. setItem and the stretch section use them, so their order must match
// the header labels.
enum Column { Tick, Label, Current, Found, Source };

} // namespace

LookupReviewWindow::LookupReviewWindow(const QString &isbn13, const QList<ProposedField> &rows,
                                       const QStringList &failures, QWidget *parent)
    : QDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("TFCercaDati"));
    setWindowTitle(QStringLiteral("Dati trovati per l'ISBN %1").arg(isbn13));
    auto *layout = new QVBoxLayout(this);
    // One table row per proposed field, in the order of ROWS, so table row r stands for m_rows[r];
    // Rows() relies on this.
    m_table = new QTableWidget(int(rows.size()), 5, this);
    m_table->setObjectName(QStringLiteral("gCampi"));
    m_table->setHorizontalHeaderLabels({QString(), QStringLiteral("Campo"), QStringLiteral("Valore attuale"),
                                        QStringLiteral("Valore trovato"), QStringLiteral("Fonte")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows.size(); ++r) {
        const ProposedField &f = rows[r];
        auto *tick = new QTableWidgetItem;
        // Only the tick cell is checkable. The text cells below are enabled but neither selectable
        // nor editable, because selection and edit triggers are off.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(f.ticked ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(r, Tick, tick);
        const auto cell = [&](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled);
            // The tooltip repeats the text, so a value cut off by a narrow column can still be
            // read in full.
            item->setToolTip(text);
            m_table->setItem(r, column, item);
        };
        cell(Label, f.label);
        cell(Current, f.current);
        cell(Found, f.found);
        cell(Source, f.source);
    }
    // Columns are first fitted to their content, then Found takes any width left over, since found
    // values tend to be the longest.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(Found, QHeaderView::Stretch);
    layout->addWidget(m_table);

    m_failures = new QLabel(failures.join(QLatin1Char('\n')), this);
    m_failures->setObjectName(QStringLiteral("lFonti"));
    m_failures->setWordWrap(true);
    // The label takes no room when the failure list is empty.
    m_failures->setVisible(!failures.isEmpty());
    layout->addWidget(m_failures);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_apply = new QPushButton(QStringLiteral("Applica"), this);
    m_apply->setObjectName(QStringLiteral("bApplica"));
    m_apply->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("bAnnulla"));
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 380);
}

QList<ProposedField> LookupReviewWindow::Rows() const
{
    // Only the tick is taken from the table; every other member stays as it was given to the
    // constructor.
    QList<ProposedField> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r)
        rows[r].ticked = m_table->item(r, Tick)->checkState() == Qt::Checked;
    return rows;
}

void LookupReviewWindow::Run(ItemFiller &filler, const QString &isbnText, QWidget *parent)
{
    // An ISBN that fails to parse shows the parser's own error and queries no source.
    const Isbn isbn = Isbn::parse(isbnText);
    if (!isbn.valid()) {
        userDialogs().message(QStringLiteral("Cerca dati"), isbn.error(), UserDialogs::Icon::Warning);
        return;
    }
    BookLookup lookup(LookupSettings::read(settingsFile()));
    if (!lookup.hasSources()) {
        userDialogs().message(QStringLiteral("Cerca dati"),
                              QStringLiteral("Nessuna fonte di dati attiva: vedere la chiave Fonti della sezione "
                                             "[Ricerca] del file delle impostazioni."),
                              UserDialogs::Icon::Information);
        return;
    }
    QList<SourceAnswer> answers;
    QList<ProposedField> rows;
    {
        // The busy cursor covers only the source queries and the building of rows; it is gone
        // before any dialog appears.
        BusyCursor busy;
        answers = lookup.lookup(isbn.isbn13());
        rows = ItemProposal::build(filler.current(), answers);
    }
    const QStringList failures = ItemProposal::failures(answers);
    // With nothing to review, the "not found" line is followed by any failures, and the icon is a
    // warning only when there are failures.
    if (rows.isEmpty()) {
        QStringList lines{QStringLiteral("Nessuna fonte ha trovato l'ISBN %1.").arg(isbn.isbn13())};
        lines += failures;
        userDialogs().message(QStringLiteral("Cerca dati"), lines.join(QLatin1Char('\n')),
                              failures.isEmpty() ? UserDialogs::Icon::Information : UserDialogs::Icon::Warning);
        return;
    }
    LookupReviewWindow window(isbn.isbn13(), rows, failures, parent);
    // "Annulla", Esc or the close box leave the item untouched.
    if (window.exec() != QDialog::Accepted)
        return;
    QStringList problems;
    {
        BusyCursor busy;
        // The filler gets the rows with the user's ticks and the ISBN-13; any problems it returns
        // are shown together as one warning.
        problems = filler.apply(window.Rows(), isbn.isbn13());
    }
    if (!problems.isEmpty())
        userDialogs().message(QStringLiteral("Cerca dati"), problems.join(QLatin1Char('\n')),
                              UserDialogs::Icon::Warning);
}
