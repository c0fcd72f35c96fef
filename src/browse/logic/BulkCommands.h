#pragma once
// The commands of the "Extra" menu that change or delete every item the
// browse list shows, and "Correggi copertine" of the preferences page. Each
// walks the browse rows and changes the item through the edit table, so the
// editing rules run for every item.
//
// A command that changes items is all or nothing: the walk runs in one unit
// of the catalogue transaction and an error rolls every change back and says
// so ("Comando interrotto, nessun libro è stato modificato"). Deleting commits item by item, as every
// deletion does; an error there says how many items were already deleted.
#include <QString>

#include <functional>

class DataSet;
class TArc;

class BulkCommands
{
public:
    explicit BulkCommands(TArc &arc);

    // Index of the status filter's entry (0 "Tutti", 1 "Da vendere", ...).
    std::function<int()> StatusIndex;
    // Selects and applies the status filter's entry INDEX.
    std::function<void(int index)> SelectStatus;
    // Busy cursor on (true) and off around a walk.
    std::function<void(bool busy)> SetBusy;

    // 1 - Pulisci "Novità": NOVITA cleared on the filtered items.
    void PulisciNovita();
    // 2 - Cancella libri: the filtered items deleted.
    void CancellaLibri();
    // 5 - Metti in vendita i nascosti (commerce mode).
    void MettiInVenditaNascosti();
    // 8 - Metti i prenotati come venduti (commerce mode): sold today.
    void PrenotatiVenduti();
    // Correggi copertine: PREFIX removed from the start of every cover path
    // that begins with it; the items are not marked as modified.
    void CorreggiCopertine(const QString &prefix);

    // How many items the last command changed or deleted.
    int Done() const { return m_done; }

private:
    bool columnFilterSet() const;
    bool ask(const QString &text);
    void warn(const QString &text);
    // Walks the browse rows, applying CHANGE to each item in edit state.
    // False when an error ended the walk (everything rolled back, user told).
    bool walk(const std::function<bool(DataSet &item)> &change, bool suppressMark);
    void busy(bool on);

    TArc &m_arc;
    int m_done = 0;
};
