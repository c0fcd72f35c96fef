#pragma once
// TFImport, "Importazione": the three pages of the delimited-text import
// (file and separator, the columns' destinations, preview and import) over
// TextImporter. The main window opens it modally from its extra-commands menu.
#include "import/TextImporter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;
class TArc;

class TFImport : public QDialog
{
    Q_OBJECT
public:
    explicit TFImport(TArc &arc, QWidget *parent = nullptr);
    ~TFImport() override;

    TextImporter &Engine() { return m_engine; }
    int PageIndex() const;

    // "Imposta valori": opens the repeated-insertion window (the main window sets it).
    std::function<void()> OnSetRepeatedValues;
    // "Completa dai dati in rete" after a finished pass 3: the items numbered
    // above LASTBEFORE are the imported ones (the main window sets it).
    std::function<void(int lastBefore)> OnCompleteFromNetwork;
    // The highest item number in the catalogue.
    int HighestItemId();

    // The handlers, by the controls' names.
    void bApriClick();
    void bAvantiClick();
    void bIndietroClick();
    void bImportaClick();
    void bInterrompiClick();

    // Page 1
    QLineEdit *eFile;
    QPushButton *bApri;
    QPlainTextEdit *mEsempio;
    QComboBox *cbSeparatore;
    // The file's encoding: "Automatica" decides from the whole file.
    QComboBox *cbCodifica;
    // How numbers are read.
    QLabel *lNumeri;
    QCheckBox *cbValoriRipetuti;
    QPushButton *bImpostaValori;
    // Page 2: the columns' rows live in pnCampi
    QWidget *pnCampi;
    QTableWidget *gInfo;
    // Page 3
    QProgressBar *ProgressBar1;
    QTableWidget *gAnteprima;
    QCheckBox *cbCompletaRete;
    // Buttons
    QPushButton *bIndietro, *bAnnulla, *bAvanti, *bInterrompi, *bChiudi, *bImporta;
    QStackedWidget *PageControl1;

    // The destination list of the column COLUMN (page 2).
    QComboBox *ColumnChoice(int column) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPage(int index);
    void pass1();
    void pass2();
    QChar separator() const;

    TArc &m_arc;
    TextImporter m_engine;
    QStringList m_choices;
    QList<QComboBox *> m_columnChoices;
};
