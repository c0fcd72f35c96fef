#pragma once
// TFRipeti, "Inserimenti ripetuti": edits the values that repeated insertion
// gives every new item. The values are the program's (prefs().Ripeti).
#include "widgets/PlacedDialog.h"

#include <memory>

class DataSource;
class DBGrid;
class DBLookupComboBox;
class MemTable;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class SqlQuery;
class TArc;
class TDBVerticalNavigator;

class TFRipeti : public PlacedDialog
{
    Q_OBJECT
public:
    explicit TFRipeti(TArc &arc, QWidget *parent = nullptr);
    ~TFRipeti() override;

    // Fills the controls from the stored values.
    void FormShow();
    // Stores the controls into the values and closes with OK.
    void bOKClick();
    // Resets the values at once and shows them.
    void bPulisciClick();

    // The controls, by their names.
    DBLookupComboBox *lkEditore, *lkCollana, *lkCategoria, *lkLingua, *lkLinguaOrig;
    QLineEdit *eCompratoda, *ePosizione, *eNovita;
    QDateEdit *dtCompratoil;
    QToolButton *sbUsaCompratoil;
    QComboBox *cbStato, *cbTipo;
    DBGrid *gAutori;
    TDBVerticalNavigator *vtAutori;
    QPushButton *bOK, *bAnnulla, *bPulisci;
    // The author rows (Autore, Tipo) and the one row of the lookups' values.
    MemTable &Autori() const { return *m_autori; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void vtAutoriBeforeInsert();
    void lkCollanaMouseUp(DBLookupComboBox *box);
    void fillRoleNames();

    TArc &m_arc;
    // The authors' names, read for the window alone: the authors page's
    // table may be filtered.
    std::unique_ptr<SqlQuery> m_nomi;
    std::unique_ptr<MemTable> m_autori;
    std::unique_ptr<MemTable> m_valori;
    std::unique_ptr<DataSource> m_dsAutori, m_dsValori;
    std::unique_ptr<DataSource> m_dsEditori, m_dsCollane, m_dsCategorie, m_dsLingue, m_dsAutoriNomi;
};
