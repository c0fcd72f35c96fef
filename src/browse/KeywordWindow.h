#pragma once
// The keyword filter window: pick keywords, choose "almeno una" or "tutte",
// and "Filtra" narrows the browse list to the items carrying them. Closing
// the window removes the keyword filter it applied.
#include <QList>
#include <QWidget>

class DBGrid;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TArc;

class TFParole : public QWidget
{
    Q_OBJECT
public:
    explicit TFParole(TArc &arc, QWidget *parent = nullptr);

    // sbParoleIncludi: the current keyword of gParole as a new last row.
    void sbParoleIncludiClick();
    // sbParoleEscludi: the current row of sgCerca, never the header.
    void sbParoleEscludiClick();
    void bFiltraClick();
    // Keyword IDs of the chosen words, in list order.
    QList<int> ChosenIds() const;
    // Whether "Filtra" applied a filter since the window was last shown.
    bool Applied() const { return m_applied; }

    DBGrid *gParole = nullptr;
    QTableWidget *sgCerca = nullptr;
    QToolButton *sbParoleIncludi = nullptr;
    QToolButton *sbParoleEscludi = nullptr;
    QRadioButton *rbOR = nullptr;
    QRadioButton *rbAND = nullptr;
    QPushButton *bFiltra = nullptr;
    QPushButton *bChiudi = nullptr;

signals:
    void closed();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormClose();

    TArc &m_arc;
    bool m_applied = false;
    bool m_placed = false;
};
