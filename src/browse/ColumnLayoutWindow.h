#pragma once
// TFColonne, "Nascondi colonne": which columns of the browse grid show, in
// which order and how wide, and the named layouts kept in [Colonne].
#include "browse/ColumnLayouts.h"

#include "widgets/PlacedDialog.h"

class DBGrid;
class QListWidget;
class QMenu;
class QPushButton;

class TFColonne : public PlacedDialog
{
    Q_OBJECT
public:
    // Creation: "Tutti" from GRID as it is now, then the stored layouts.
    explicit TFColonne(DBGrid &grid, QWidget *parent = nullptr);

    // Fills the check list from the grid; throws when the grid's column count changed.
    void FormShow();
    // FormShow, then the window modally.
    int Execute();

    void Selezionatutto1Click();
    void Invertiselezione1Click();
    void Salvaimpostazioni1Click();
    void Utilizza1Click();
    void Rinomina1Click();
    void Cancella1Click();
    void bOKClick();

    // Entry 0 is "Tutti", then the stored layouts.
    QList<TImposta> Impostazioni;
    // One width per check-list item (-1: leave the column's width as it is).
    QList<int> Widths;

    QListWidget *cbColonne = nullptr;
    QListWidget *lbImpostazioni = nullptr;
    QMenu *pmColonne = nullptr;
    QMenu *pmImposta = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bAnnulla = nullptr;

protected:
    void done(int result) override;

private:
    void loadLayouts();
    bool leftOut(const QString &field) const;
    void exchange(int a, int b);

    DBGrid &m_grid;
    int m_columnCount = 0;
};
