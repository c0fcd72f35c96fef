#pragma once
// A fresh catalogue attached embedded with a started transaction, and a
// small in-memory table, for the data-aware widgets.
#include "catalogue/data/DataSource.h"
#include "catalogue/data/MemTable.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Seams.h"
#include "support/CatalogueFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

class CatalogueTest : public CatalogueFixture
{
protected:
    // Authors 1..N named "Autore 00001" ...
    void addAuthors(int n);
};

// ID (integer), NOME (text), PREZZO (float "0.00"), DATA (date): ROWS rows.
void fillBooks(MemTable &t, int rows);

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
