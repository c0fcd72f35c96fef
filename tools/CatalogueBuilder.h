#pragma once
// Builds catalogue files from the schema scripts: the current template, and
// older revisions that the upgrade must handle.
#include <QString>

namespace catalogue_builder {

// Creates FILE (which must not exist) at REVISION: 25 is the current schema;
// 18 has DURATA as INTEGER, TESTO as text and no DATAMOD; below 18 the same
// with that revision in VERSIONE. Throws fb::Error.
void build(const QString &schemaDir, const QString &file, int revision = 25);

} // namespace catalogue_builder
