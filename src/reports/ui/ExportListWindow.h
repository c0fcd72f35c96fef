#pragma once
// TFLista, "Dati da esportare": the user composes the export list of the
// browse list's spreadsheet export from the browse grid's columns.
#include "reports/ExportList.h"

#include "widgets/PlacedDialog.h"
#include <QListWidget>
#include <functional>

class QPushButton;

// The export list: entries move by dragging them within the list; the entry
// under the mouse shows a navy line where the dragged one will go.
class ExportListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit ExportListBox(QWidget *parent = nullptr);
    // Row being dragged and row under the mouse; -1 when not dragging.
    int DragRow() const { return m_dragging ? m_from : -1; }
    int DropRow() const { return m_dragging ? m_over : -1; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int m_from = -1;
    int m_over = -1;
    QPoint m_pressAt;
    bool m_dragging = false;
};

class TFLista : public PlacedDialog
{
    Q_OBJECT
public:
    // GRID gives the browse grid's columns as they are now (order, widths, visibility).
    explicit TFLista(std::function<std::vector<GridColumnInfo>()> grid, QWidget *parent = nullptr);

    // The export list as OK left it: one more entry than the grid has columns.
    AListaCampi Lista;

    void PredefinitaClick();
    void ComeGrigliaClick();
    void bOKClick();

    QListWidget *lbDisponibili = nullptr;
    ExportListBox *lbLista = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bAnnulla = nullptr;
    QPushButton *bPredefinita = nullptr;
    QPushButton *bGriglia = nullptr;

private:
    void addAvailable(const QString &caption);
    // Columns whose field the commerce setting does not hide.
    std::vector<GridColumnInfo> listedColumns() const;

    std::function<std::vector<GridColumnInfo>()> m_grid;
};
