/*
 * Holds the twelve list texts and the table of mode flags for operations 1 to 11. Each operation
 * indexes its text at operation minus one, and its flag row the same way.
 */
#include "sync/engine/SyncOperations.h"

namespace {

// The order must follow the enum: entry i describes operation i + 1.
const char *const texts[SyncOperations::Count] = {
    "1) Aggiorna dati e copertine",
    "2) Aggiorna i dati e forza le copertine",
    "3) Aggiorna solo i dati",
    "4) Aggiorna un solo libro",
    "5) Aggiorna un solo libro (cancella e invia)",
    "6) Forza l'aggiornamento di tutti i libri (dati e copertine)",
    "7) Forza l'aggiornamento di tutti i libri (solo dati)",
    "8) Forza l'aggiornamento di tutti i libri (dati e forza copertine)",
    "9) Aggiorna solo le copertine di tutti i libri",
    "10) Aggiorna le copertine mancanti",
    "11) Aggiorna solo sconti",
    "12) Cancella tutti i libri dal sito",
};

} // namespace

QStringList SyncOperations::Texts(bool debug)
{
    QStringList out;
    // In debug mode all twelve texts are listed; otherwise the last one, the purge, is left out.
    for (int i = 0; i < (debug ? Count : Count - 1); ++i)
        out.append(QString::fromUtf8(texts[i]));
    return out;
}

QString SyncOperations::Text(int operation)
{
    // Out-of-range operations, 0 included, give an empty text.
    if (operation < 1 || operation > Count)
        return {};
    return QString::fromUtf8(texts[operation - 1]);
}

void SyncOperations::Apply(int operation, SyncFlags &flags)
{
    // The purge returns before any flag is written, so the previous choice's flags stay in force.
    if (operation == DeleteAll)
        return;
    // Columns: OnlyCovers, OnlyData, ForceCovers, ForceAll, SingleBook.
    static const bool table[11][5] = {
        {false, false, false, false, false}, //  1
        {false, false, true, false, false},  //  2
        {false, true, false, false, false},  //  3
        {false, false, true, false, true},   //  4
        {false, false, true, true, true},    //  5
        {false, false, false, true, false},  //  6
        {false, true, false, true, false},   //  7
        {false, false, true, true, false},   //  8
        {true, false, false, true, false},   //  9
        {true, false, true, false, false},   // 10
        {true, true, false, false, false},   // 11
    };
    // Operation 5, for example, reads row 4, which sets ForceCovers, ForceAll and SingleBook. Any
    // value outside 1 to 11 reads row 0.
    const int row = (operation >= 1 && operation <= 11) ? operation - 1 : 0;
    flags.OnlyCovers = table[row][0];
    flags.OnlyData = table[row][1];
    flags.ForceCovers = table[row][2];
    flags.ForceAll = table[row][3];
    flags.SingleBook = table[row][4];
}
