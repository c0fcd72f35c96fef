/*
 * Returns folders fixed at build time through the VARNOK_BIN_DIR and VARNOK_SOURCE_DIR macros,
 * which the build must define.
 */
#include "TestPaths.h"

namespace testpaths {
QString binDir() { return QStringLiteral(VARNOK_BIN_DIR); }
QString sourceDir() { return QStringLiteral(VARNOK_SOURCE_DIR); }
QString templateCatalogue() { return binDir() + QStringLiteral("/libriempty.fdb.private"); }
} // namespace testpaths
