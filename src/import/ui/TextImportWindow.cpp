/*
 * Implements the three-page text import wizard on top of a TextImporter member. The first Avanti
 * runs pass1: it loads the file with the chosen separator and encoding, fills the info grid and
 * the preview headers, and builds one destination combo per column. The second Avanti runs pass2:
 * it hands the combos' choices to SetChoices, fills the preview and enables Importa. Importa runs
 * Import and may then complete the new items from the network. The destination list m_choices is
 * built once per dialog, while the combos are rebuilt on every pass1. Indietro only changes the
 * page shown; it does not undo what the importer holds.
 */
#include "import/ui/TextImportWindow.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "import/ImportDestinations.h"
#include "widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The caption of the file-reading messages in pass1.
const QString kCaption = QStringLiteral("Importazione libri");

// A sample of a ';'-separated file with a header line, shown read-only on the first page.
const char kExample[] = "NUM;TITOLO;Autore1;Autore2;Copertina;Traduttore;TIT.ORIGINALE;DATA\n"
                        "1;La strada del ritorno;Mario Rossi;;;;The Way Back;Aprile-1946\n"
                        "2;Il segreto dell'isola;Anna Verdi;;;;The Island Secret;Maggio-1946\n"
                        "3;Ombre sul fiume;Luca Bianchi;;;;Shadows on the River;Giugno-1946";

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// All messages go through the application's userDialogs().
void message(const QString &caption, const QString &text, UserDialogs::Icon icon)
{
    userDialogs().message(caption, text, icon);
}

} // namespace

TFImport::TFImport(TArc &arc, QWidget *parent) : QDialog(parent), m_arc(arc), m_engine(arc)
{
    setObjectName(QStringLiteral("FImport"));
    setWindowTitle(QStringLiteral("Importazione"));
    resize(820, 520);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: the file and how it is split.
    auto *tsFile = new QWidget;
    tsFile->setObjectName(QStringLiteral("tsFile"));
    auto *p1 = new QVBoxLayout(tsFile);
    auto *fileRow = new QHBoxLayout;
    eFile = new QLineEdit(tsFile);
    eFile->setObjectName(QStringLiteral("eFile"));
    bApri = button(tsFile, "bApri", QStringLiteral("Apri..."));
    fileRow->addWidget(eFile, 1);
    fileRow->addWidget(bApri);
    p1->addLayout(fileRow);
    mEsempio = new QPlainTextEdit(QString::fromUtf8(kExample), tsFile);
    mEsempio->setObjectName(QStringLiteral("mEsempio"));
    mEsempio->setReadOnly(true);
    p1->addWidget(mEsempio, 1);
    cbSeparatore = new QComboBox(tsFile);
    cbSeparatore->setObjectName(QStringLiteral("cbSeparatore"));
    // The shown text is only a label: separator() returns the stored character.
    cbSeparatore->addItem(QStringLiteral("; (punto e virgola)"), QChar(QLatin1Char(';')));
    cbSeparatore->addItem(QStringLiteral(". (virgola)"), QChar(QLatin1Char(',')));
    cbSeparatore->addItem(QStringLiteral("^t (TAB)"), QChar(QLatin1Char('\t')));
    p1->addWidget(cbSeparatore);
    cbCodifica = new QComboBox(tsFile);
    cbCodifica->setObjectName(QStringLiteral("cbCodifica"));
    // The encoding is stored as an int and turned back into importtext::Encoding in pass1.
    cbCodifica->addItem(QStringLiteral("Codifica automatica"), int(importtext::Encoding::Auto));
    cbCodifica->addItem(QStringLiteral("UTF-8"), int(importtext::Encoding::Utf8));
    cbCodifica->addItem(QStringLiteral("Windows-1252"), int(importtext::Encoding::Windows1252));
    p1->addWidget(cbCodifica);
    // The number rule text comes from importtext, so it matches how ReadNumber reads values.
    lNumeri = new QLabel(importtext::NumberRule(), tsFile);
    lNumeri->setObjectName(QStringLiteral("lNumeri"));
    lNumeri->setWordWrap(true);
    p1->addWidget(lNumeri);
    auto *repeatRow = new QHBoxLayout;
    cbValoriRipetuti = new QCheckBox(QStringLiteral("Usa valori ripetuti"), tsFile);
    cbValoriRipetuti->setObjectName(QStringLiteral("cbValoriRipetuti"));
    // When the box is ticked, Importa passes prefs().Ripeti to Import; otherwise it passes
    // nullptr.
    cbValoriRipetuti->setChecked(true);
    bImpostaValori = button(tsFile, "bImpostaValori", QStringLiteral("Imposta valori"));
    repeatRow->addWidget(cbValoriRipetuti);
    repeatRow->addWidget(bImpostaValori);
    repeatRow->addStretch();
    p1->addLayout(repeatRow);

    // Page 2: one row per column, and what was read.
    auto *tsCampi = new QWidget;
    tsCampi->setObjectName(QStringLiteral("tsCampi"));
    auto *p2 = new QHBoxLayout(tsCampi);
    auto *scroll = new QScrollArea(tsCampi);
    pnCampi = new QWidget;
    pnCampi->setObjectName(QStringLiteral("pnCampi"));
    scroll->setWidget(pnCampi);
    p2->addWidget(scroll, 1);
    // Three rows of label and value; column 0 is filled here and column 1 by pass1.
    gInfo = new QTableWidget(3, 2, tsCampi);
    gInfo->setObjectName(QStringLiteral("gInfo"));
    gInfo->horizontalHeader()->hide();
    gInfo->verticalHeader()->hide();
    gInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gInfo->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Separatore")));
    gInfo->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Numero libri")));
    gInfo->setItem(2, 0, new QTableWidgetItem(QStringLiteral("Codifica")));
    gInfo->setMaximumWidth(220);
    p2->addWidget(gInfo);

    // Page 3: progress and preview.
    auto *tsAnteprima = new QWidget;
    tsAnteprima->setObjectName(QStringLiteral("tsAnteprima"));
    auto *p3 = new QVBoxLayout(tsAnteprima);
    ProgressBar1 = new QProgressBar(tsAnteprima);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    p3->addWidget(ProgressBar1);
    // The horizontal header is hidden because pass1 writes the file's headers into row 0.
    gAnteprima = new QTableWidget(tsAnteprima);
    gAnteprima->setObjectName(QStringLiteral("gAnteprima"));
    gAnteprima->horizontalHeader()->hide();
    gAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p3->addWidget(gAnteprima, 1);
    cbCompletaRete = new QCheckBox(QStringLiteral("Completa dai dati in rete"), tsAnteprima);
    cbCompletaRete->setObjectName(QStringLiteral("cbCompletaRete"));
    p3->addWidget(cbCompletaRete);

    PageControl1->addWidget(tsFile);
    PageControl1->addWidget(tsCampi);
    PageControl1->addWidget(tsAnteprima);

    bIndietro = button(this, "bIndietro", QStringLiteral("&Indietro..."));
    bAnnulla = button(this, "bAnnulla", QStringLiteral("Annulla"));
    bAvanti = button(this, "bAvanti", QStringLiteral("&Avanti..."));
    bInterrompi = button(this, "bInterrompi", QStringLiteral("Interrompi"));
    bChiudi = button(this, "bChiudi", QStringLiteral("&Chiudi"));
    bImporta = button(this, "bImporta", QStringLiteral("&Importa"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // All six buttons share one row; showPage makes three of them visible at a time.
    for (QPushButton *b : {bIndietro, bAnnulla, bAvanti, bInterrompi, bChiudi, bImporta})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addLayout(buttons);

    connect(bApri, &QPushButton::clicked, this, &TFImport::bApriClick);
    // Imposta valori does nothing unless the owner has set OnSetRepeatedValues.
    connect(bImpostaValori, &QPushButton::clicked, this, [this] {
        if (OnSetRepeatedValues)
            OnSetRepeatedValues();
    });
    connect(bAvanti, &QPushButton::clicked, this, &TFImport::bAvantiClick);
    connect(bIndietro, &QPushButton::clicked, this, &TFImport::bIndietroClick);
    // Annulla and Chiudi both close the dialog as rejected.
    connect(bAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(bChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(bImporta, &QPushButton::clicked, this, &TFImport::bImportaClick);
    connect(bInterrompi, &QPushButton::clicked, this, &TFImport::bInterrompiClick);

    // Built once: roles added later show in a later run of the program.
    m_choices = importdest::Choices(m_arc);
    // In the order of what is shown; "(ignora)" stays first.
    if (!m_choices.isEmpty())
        std::stable_sort(m_choices.begin() + 1, m_choices.end(), [](const QString &a, const QString &b) {
            return importdest::Caption(a).compare(importdest::Caption(b), Qt::CaseInsensitive) < 0;
        });
    // Each line Import reports moves the bar by one; bImportaClick sets the bar back to 0 first.
    m_engine.OnLine = [this](int) { ProgressBar1->setValue(ProgressBar1->value() + 1); };
    // Importa stays disabled until pass2 has run.
    bImporta->setEnabled(false);
    RestoreWindowPosition(this, true);
    RestoreWindowSize(this, true);
    showPage(0);
}

TFImport::~TFImport()
{
    SaveWindowPosition(this);
    SaveWindowSize(this);
}

int TFImport::PageIndex() const
{
    return PageControl1->currentIndex();
}

QComboBox *TFImport::ColumnChoice(int column) const
{
    // A column outside the range gives nullptr rather than an invalid access.
    return column >= 0 && column < m_columnChoices.size() ? m_columnChoices[column] : nullptr;
}

void TFImport::showEvent(QShowEvent *e)
{
    // Each time the dialog is shown, the separator goes back to ';' and the first page is shown.
    // The chosen encoding and file path stay as they were.
    cbSeparatore->setCurrentIndex(0);
    showPage(0);
    QDialog::showEvent(e);
}

void TFImport::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    // Index 2 is the last page: Indietro, Annulla and Avanti give way to Interrompi, Chiudi and
    // Importa.
    const bool last = index == 2;
    for (QPushButton *b : {bIndietro, bAnnulla, bAvanti})
        b->setVisible(!last);
    for (QPushButton *b : {bInterrompi, bChiudi, bImporta})
        b->setVisible(last);
}

QChar TFImport::separator() const
{
    return cbSeparatore->currentData().toChar();
}

void TFImport::bApriClick()
{
    const QString path = userDialogs().openFile(QStringLiteral("Scegli il file da importare"), eFile->text(),
                                                QStringLiteral("Comma Separated Value (*.csv);;Tutti i file (*)"));
    // A cancelled file dialog leaves any typed or earlier path in place.
    if (!path.isEmpty())
        eFile->setText(path);
}

void TFImport::bIndietroClick()
{
    // On the first page the click does nothing.
    if (PageIndex() > 0)
        showPage(PageIndex() - 1);
}

void TFImport::bInterrompiClick()
{
    m_engine.Aborted = true;
}

void TFImport::bAvantiClick()
{
    // Avanti is hidden on the last page, so only the first two pages need handling.
    if (PageIndex() == 0)
        pass1();
    else if (PageIndex() == 1)
        pass2();
}

void TFImport::pass1()
{
    try {
        // The path is read from the editable field, so a typed path works as well as one picked
        // through Apri.
        const TextImporter::LoadResult r =
            m_engine.Load(eFile->text(), separator(), importtext::Encoding(cbCodifica->currentData().toInt()));
        // This returns before showPage(1), so the wizard stays on the first page.
        if (r == TextImporter::LoadResult::FileNotFound) {
            message(kCaption, QStringLiteral("File non trovato."), UserDialogs::Icon::Error);
            return;
        }
        // The info grid is filled even when there is no data, so the user sees the line count of
        // 0.
        gInfo->setItem(0, 1, new QTableWidgetItem(cbSeparatore->currentText()));
        gInfo->setItem(1, 1, new QTableWidgetItem(QString::number(m_engine.LineCount())));
        gInfo->setItem(2, 1, new QTableWidgetItem(importtext::EncodingName(m_engine.Encoding())));
        if (r == TextImporter::LoadResult::NoData) {
            message(kCaption, QStringLiteral("Il file non contiene dati comprensibili."), UserDialogs::Icon::Error);
            return;
        }
        if (!m_engine.InvalidLines().isEmpty()) {
            QStringList lines;
            // At most 20 line numbers are listed: with 25 invalid lines, the message shows the
            // first 20 followed by "...".
            for (int l : m_engine.InvalidLines().mid(0, 20))
                lines << QString::number(l);
            if (m_engine.InvalidLines().size() > 20)
                lines << QStringLiteral("...");
            message(kCaption,
                    QStringLiteral("Il file è stato letto come %1, ma queste righe contengono caratteri non validi "
                                   "in %1: %2.\nSe i testi appaiono sbagliati, torna indietro e scegli un'altra "
                                   "codifica.")
                        .arg(importtext::EncodingName(m_engine.Encoding()), lines.join(QStringLiteral(", "))),
                    UserDialogs::Icon::Warning);
        }
        const QStringList &headers = m_engine.Headers();
        gAnteprima->clear();
        gAnteprima->setColumnCount(int(headers.size()));
        // One extra row holds the headers in row 0; data record i goes to row i + 1.
        gAnteprima->setRowCount(m_engine.LineCount() + 1);
        for (int c = 0; c < headers.size(); ++c)
            gAnteprima->setItem(0, c, new QTableWidgetItem(headers[c]));

        // The labels and combos of an earlier pass1 are deleted; only direct children of the panel
        // are removed.
        qDeleteAll(pnCampi->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        m_columnChoices.clear();
        for (int i = 0; i < headers.size(); ++i) {
            // Rows are 28 pixels apart from a top margin of 8, so the fourth column's row starts
            // at 92.
            const int top = 8 + 28 * i;
            auto *label = new QLabel(headers[i], pnCampi);
            label->setObjectName(QStringLiteral("lCampo%1").arg(i));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setGeometry(8, top, 150, 21);
            auto *choice = new QComboBox(pnCampi);
            choice->setObjectName(QStringLiteral("cbCampo%1").arg(i));
            for (const QString &c : m_choices)
                choice->addItem(importdest::Caption(c), c);
            // Wide enough for the longest destination.
            choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // The combo is at least 180 pixels wide, or wider when its longest caption needs more.
            choice->setGeometry(166, top, std::max(180, choice->sizeHint().width()), choice->sizeHint().height());
            // A header names the field or its caption.
            int preselect = importdest::Preselect(m_choices, headers[i].trimmed());
            // When Preselect finds nothing, the header is matched against the shown captions
            // exactly but ignoring case. If that fails too, index -1 leaves the combo empty, which
            // pass2 sends as "nothing chosen".
            if (preselect < 0 && !headers[i].trimmed().isEmpty())
                preselect = choice->findText(headers[i].trimmed(), Qt::MatchFixedString);
            choice->setCurrentIndex(preselect);
            label->show();
            choice->show();
            m_columnChoices << choice;
        }
        int right = 166 + 180;
        for (QComboBox *c : m_columnChoices)
            right = std::max(right, c->geometry().right());
        // The panel is sized to its rows and widest combo, so the scroll area can scroll to every
        // row.
        pnCampi->resize(right + 8, 8 + 28 * int(headers.size()));
    } catch (const std::exception &e) {
        message(QStringLiteral("Pass 1"), ErrorText(e), UserDialogs::Icon::None);
    }
    // This also runs after an exception from the try block, so the second page can be shown for a
    // file that failed to load.
    showPage(1);
}

void TFImport::pass2()
{
    try {
        QStringList chosen;
        for (QComboBox *c : m_columnChoices)
            chosen << (c->currentIndex() < 0 ? QString() : c->currentData().toString());
        if (m_engine.SetChoices(chosen) == TextImporter::MappingResult::SameField) {
            message(QStringLiteral("Controllo associazioni"),
                    QStringLiteral("Non puoi associare più campi in ingresso ad uno stesso campo del database!"),
                    UserDialogs::Icon::Error);
            // On a clash the wizard stays on the second page and Importa stays as it was.
            return;
        }
        // The third page is shown before the preview is filled, so the progress bar can be seen
        // while rows are added.
        showPage(2);
        const int lines = m_engine.LineCount();
        ProgressBar1->setRange(0, lines);
        ProgressBar1->setValue(0);
        // Columns going into a number show how each value is read.
        std::vector<bool> numeric(size_t(gAnteprima->columnCount()), false);
        // The loop is bounded by both sizes, in case the mapping and the preview have different
        // column counts.
        for (int c = 0; c < gAnteprima->columnCount() && size_t(c) < m_engine.Mapping().size(); ++c) {
            const TDestinationField &d = m_engine.Mapping()[size_t(c)];
            // Author roles and lookup columns hold names, not numbers, so they get no reading
            // shown.
            if (d.Kind != 0 || !importdest::LookupOf(d.FieldName).table.isEmpty())
                continue;
            const Field *f = m_arc.TLibri.FindField(d.FieldName);
            numeric[size_t(c)] = f &&
                                 (f->DataType() == FieldType::Integer || f->DataType() == FieldType::LargeInt ||
                                  f->DataType() == FieldType::Float) &&
                                 !dynamic_cast<const TListField *>(f) && !dynamic_cast<const TIntBoolField *>(f);
        }
        QLocale italian(QLocale::Italian, QLocale::Italy);
        // The Italian locale writes a decimal comma, and with no group separator 1234.5 appears as
        // "1234,5"; the shortest form avoids trailing zeros.
        italian.setNumberOptions(QLocale::OmitGroupSeparator);
        for (int i = 0; i < lines; ++i) {
            const QStringList values = m_engine.Row(i);
            for (int c = 0; c < gAnteprima->columnCount(); ++c) {
                QString shown = c < values.size() ? values[c] : QString();
                if (numeric[size_t(c)] && !shown.trimmed().isEmpty()) {
                    double d = 0;
                    shown += importtext::ReadNumber(shown, &d)
                                 ? QStringLiteral(" → ") + italian.toString(d, 'f', QLocale::FloatingPointShortest)
                                 : QStringLiteral(" → non è un numero");
                }
                gAnteprima->setItem(i + 1, c, new QTableWidgetItem(shown));
            }
            ProgressBar1->setValue(i + 1);
            if ((i + 1) % TextImporter::PumpEvery == 0)
                eventPump().pump();
            // Interrompi is handled during the pump above, and Abort() throws out to the catch
            // below.
            if (m_engine.Aborted)
                Abort();
        }
        const QFontMetrics fm(gAnteprima->font());
        for (int c = 0; c < gAnteprima->columnCount(); ++c) {
            int w = 0;
            for (int r = 0; r < gAnteprima->rowCount(); ++r)
                if (const QTableWidgetItem *it = gAnteprima->item(r, c))
                    w = std::max(w, fm.horizontalAdvance(it->text()));
            // Each column is as wide as its longest text, plus 6 pixels of padding.
            gAnteprima->setColumnWidth(c, w + 6);
        }
    } catch (const std::exception &e) {
        message(QStringLiteral("Pass 2"), ErrorText(e), UserDialogs::Icon::None);
    }
    // This is reached after a caught exception too, but not after the early return on a field
    // clash.
    bImporta->setEnabled(true);
}

void TFImport::bImportaClick()
{
    // The bar goes back to 0 here, because OnLine only adds 1 to whatever value it holds.
    ProgressBar1->setRange(0, m_engine.LineCount());
    ProgressBar1->setValue(0);
    // The items pass 3 adds are numbered above the highest one now.
    const bool complete = cbCompletaRete->isChecked() && OnCompleteFromNetwork;
    const int lastBefore = complete ? HighestItemId() : 0;
    bool imported = false;
    try {
        // A failed or stopped import has already rolled everything back inside Import, so only the
        // message remains to show.
        m_engine.Import(cbValoriRipetuti->isChecked() ? &prefs().Ripeti : nullptr);
        imported = true;
        message(QStringLiteral("Pass 3"), QStringLiteral("Importazione terminata!"), UserDialogs::Icon::Warning);
    } catch (const std::exception &e) {
        message(QStringLiteral("Pass 3"), ErrorText(e), UserDialogs::Icon::None);
    }
    // The mapping is emptied whatever the outcome. A second Importa without a new pass2 would
    // abort on the empty mapping, and disabling the button prevents that.
    m_engine.ClearMapping();
    bImporta->setEnabled(false);
    // After the import is committed: a network failure cannot undo it.
    if (complete && imported)
        OnCompleteFromNetwork(lastBefore);
}

int TFImport::HighestItemId()
{
    // The shared transaction is started when needed, so the query can run before any import has
    // started it.
    if (!m_arc.TransFB.isActive())
        m_arc.TransFB.start();
    fb::Statement st(m_arc.TransFB, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM LIBRI"));
    st.open();
    // COALESCE gives 0 for an empty LIBRI table, so every imported item counts as new.
    return st.fetch() ? st.value(0).toInt() : 0;
}
