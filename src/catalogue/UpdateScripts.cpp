#include "catalogue/UpdateScripts.h"

#include <stdexcept>

namespace SQLUpdate {

QString scriptFor(int revision)
{
    if (revision < FirstRevision || revision > CurrentRevision)
        throw std::out_of_range("No upgrade statements for revision " + std::to_string(revision));
    switch (revision) {
    case 19:
        return QStringLiteral("ALTER TABLE LIBRI ALTER COLUMN DURATA TYPE DOUBLE PRECISION; COMMIT;");
    case 20:
        // The engine applies a column's rename and addition only at commit, so
        // each step is committed before the next uses it; the old column is
        // dropped only after its contents were copied (the script stops at an error).
        return QStringLiteral("ALTER TABLE LIBRI ALTER COLUMN TESTO TO TESTOX; COMMIT; "
                              "ALTER TABLE LIBRI ADD TESTO BLOB; COMMIT; "
                              "UPDATE LIBRI SET TESTO = TESTOX; COMMIT; "
                              "ALTER TABLE LIBRI DROP TESTOX; COMMIT;");
    case 25:
        return QStringLiteral("ALTER TABLE LIBRI ADD DATAMOD DATE; COMMIT;");
    default:
        return QString();
    }
}

} // namespace SQLUpdate
