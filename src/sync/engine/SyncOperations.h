#pragma once
// The operations of the synchronisation window and the mode flags each sets.
#include <QStringList>

struct SyncFlags
{
    bool OnlyCovers = false;  // product rows are not written, only images
    bool OnlyData = false;    // no images, no FTP
    bool ForceCovers = false; // upload even when the server has the same size
    bool ForceAll = false;    // every product updated; single item: delete and insert
    bool SingleBook = false;  // work on the one item typed in
};

class SyncOperations
{
public:
    enum Operation {
        UpdateAll = 1,
        UpdateForceCovers = 2,
        UpdateDataOnly = 3,
        SingleItem = 4,
        SingleItemRecreate = 5,
        ForceAll = 6,
        ForceAllDataOnly = 7,
        ForceAllForceCovers = 8,
        CoversOnly = 9,
        MissingCovers = 10,
        DiscountsOnly = 11,
        DeleteAll = 12,
    };
    static constexpr int Count = 12;

    // The list's texts: eleven, the twelfth only in debug mode.
    static QStringList Texts(bool debug);
    static QString Text(int operation);
    // Sets FLAGS for OPERATION (1-based). The purge-everything entry keeps the
    // flags of the operation chosen before it.
    static void Apply(int operation, SyncFlags &flags);
    static bool IsSingle(int operation) { return operation == SingleItem || operation == SingleItemRecreate; }
};
