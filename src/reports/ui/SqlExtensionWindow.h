#pragma once
// The window of stored queries: runs a statement kept in the catalogue's
// XSQL table and shows its result in a grid that can be browsed, copied to
// the clipboard and printed. Each statement keeps its own column widths.
// Statements run in a read-only transaction of the window's own.
#include "reports/ui/MiniForm.h"

#include "catalogue/data/DataSource.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/data/SqlTable.h"
#include "catalogue/fb/FbTransaction.h"

class DBGrid;
class DBNavigator;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class TArc;

class TFSQLExtension : public TMiniForm
{
    Q_OBJECT
public:
    explicit TFSQLExtension(TArc &arc, QWidget *parent = nullptr);
    ~TFSQLExtension() override;

    // Runs the statement ID and shows the result modally. A statement that
    // is missing or cannot be read does nothing.
    void DoExtension(int id);
    // Steps before showing: false when there is nothing to show.
    bool LoadStatement(int id);
    int StatementId() const { return m_id; }

    // "Copia negli appunti", "Stampa", "&Ripristina".
    void CopyClick();
    void PrintClick();
    void RestoreWidthsClick();

    SqlTable TXSQL;
    // The stored statements run here, so that whatever a statement holds
    // cannot change the catalogue, now or at the catalogue's next commit.
    fb::Transaction ReadOnlyTransaction;
    SqlQuery QSQL;
    DataSource DSSQL;

    QWidget *Panel1 = nullptr;
    DBNavigator *Navigator = nullptr;
    QToolButton *sbCopia = nullptr;
    QToolButton *sbStampa = nullptr;
    QComboBox *cbOrientamento = nullptr;
    QPushButton *bChiudi = nullptr;
    DBGrid *GSQL = nullptr;
    QMenu *pmSQL = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // Ends the statement's transaction, which holds nothing worth keeping.
    void endReadOnly();

    TArc &m_arc;
    int m_id = -1;
    QString m_description;
    bool m_placed = false;
};
