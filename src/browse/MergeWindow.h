#pragma once
// TFDataMerge, "Unione dei valori doppi": one hidden-tab page per kind with the
// value to keep and the value to delete, their IDs and item counts,
// "Cancella", "&Unisci", "Annulla" and "&Scambia".
#include "browse/logic/LookupMerge.h"

#include <QDialog>

#include <array>

#include <QComboBox>

class SqlTable;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TArc;

// A drop-down over a lookup table's rows: NOME shown with its ID, the ID as the key.
class MergeChoice : public QComboBox
{
    Q_OBJECT
public:
    explicit MergeChoice(QWidget *parent = nullptr);
    // Reads the rows of TABLE again, keeping the chosen key.
    void Fill(SqlTable &table);
    // The chosen ID; null when nothing is chosen.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);

signals:
    void keyValueChanged();
};

class TFDataMerge : public QDialog
{
    Q_OBJECT
public:
    explicit TFDataMerge(TArc &arc, QWidget *parent = nullptr);
    ~TFDataMerge() override;

    struct Page
    {
        QWidget *page = nullptr;
        MergeChoice *good = nullptr, *bad = nullptr; // da Tenere, da Cancellare
        QLabel *goodId = nullptr, *goodCount = nullptr, *badId = nullptr, *badCount = nullptr;
        QCheckBox *cancella = nullptr;
        QPushButton *unisci = nullptr, *annulla = nullptr, *scambia = nullptr;
    };

    // Shows KIND's page with REMOVE chosen as the value to delete, modally;
    // true when the window closed with "&Unisci".
    bool Run(LookupMerge::Kind kind, const QVariant &remove);
    // Prepares the window like Run without showing it (tests drive it then).
    void Prepare(LookupMerge::Kind kind, const QVariant &remove);

    void RefreshLabels(LookupMerge::Kind kind);
    void MergeClick(LookupMerge::Kind kind);
    void SwapClick(LookupMerge::Kind kind);

    QTabWidget *pages = nullptr;
    std::array<Page, 4> Pages;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    Page &pageOf(LookupMerge::Kind kind) { return Pages[size_t(kind)]; }

    TArc &m_arc;
};
