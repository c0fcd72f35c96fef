#pragma once
// TFImport2, "Importa da altro Varnok": the other catalogue's items in a
// filterable grid, copied one at a time or all that the filter leaves, over
// CatalogueCopier. The main window opens it modally from its extra-commands menu.
#include "import/CatalogueCopier.h"

#include <QDialog>

class DBGrid;
class QAction;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TArc;

class TFImport2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFImport2(TArc &arc, QWidget *parent = nullptr);
    ~TFImport2() override;

    CatalogueCopier &Engine() { return m_copier; }

    void bScegliClick();
    void bChiudiClick();
    void TogliFiltroClick();
    void ImportaQuestoClick();
    void bImportaFiltratiClick();

    QPushButton *bScegli, *bChiudi, *bImportaFiltrati, *bInterrompi;
    QLineEdit *eFile;
    DBGrid *gLibri;
    QAction *miTogliFiltro, *miImportaQuesto;
    QWidget *pnProgresso;
    QProgressBar *ProgressBar1;
    QCheckBox *cbImmagini, *cbDuplicati, *cbInVendita;

    // Points the window at the file PATH, as "Scegli..." does after the dialog.
    void ChooseSource(const QString &path);

protected:
    void done(int result) override;

private:
    TArc &m_arc;
    CatalogueCopier m_copier;
};
