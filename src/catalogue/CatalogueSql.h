#pragma once
// Statement texts of the data module that benchmarks and tests use as they are.
namespace catalogue_sql {

// The browse list (query Varnok): parameter Modo, macro PAROLE.
inline constexpr char Browse[] =
    "SELECT \n"
    "  LIBRI.*,\n"
    "  EDITORI.NOME AS cEDITORE,\n"
    "  CLN.NOME AS cCOLLANA,\n"
    "  CATEGORIE.NOME AS cCATEGORIA,\n"
    "  L1.NOME AS cLINGUA,\n"
    "  L2.NOME AS CLINGUA_ORIG,\n"
    "  COMBINA_AUTORI.CAUTORI,\n"
    "  SUPPORTI.NOME AS cSUPPORTO,\n"
    "  FORMATI.NOME AS cFORMATO,\n"
    "  TIPOAUDIO.NOME AS cAUDIO\n"
    "FROM\n"
    "  LIBRI\n"
    "  LEFT OUTER JOIN EDITORI ON (LIBRI.EDITORE = EDITORI.ID)\n"
    "  LEFT OUTER JOIN CATEGORIE ON (LIBRI.CATEGORIA = CATEGORIE.ID)\n"
    "  LEFT OUTER JOIN COLLANE CLN ON (LIBRI.COLLANA = CLN.ID)\n"
    "  LEFT OUTER JOIN LINGUE L1 ON (LIBRI.LINGUA = L1.ID)\n"
    "  LEFT OUTER JOIN LINGUE L2 ON (LIBRI.LINGUA_ORIG = L2.ID)\n"
    "  LEFT OUTER JOIN COMBINA_AUTORI(LIBRI.ID, :Modo, LIBRI.TIPO) ON (1=1)\n"
    "  LEFT OUTER JOIN SUPPORTI ON (LIBRI.SUPPORTO = SUPPORTI.ID)\n"
    "  LEFT OUTER JOIN FORMATI ON (LIBRI.FORMATO = FORMATI.ID)\n"
    "  LEFT OUTER JOIN TIPOAUDIO ON (LIBRI.AUDIO = TIPOAUDIO.ID)\n"
    "&PAROLE\n"
    "ORDER BY EDITORI.NOME, CLN.NOME,\n"
    "  IIF(TRIM(LIBRI.NUMCOLL) SIMILAR TO '[0-9]{1,9}', 0, 1),\n"
    "  IIF(TRIM(LIBRI.NUMCOLL) SIMILAR TO '[0-9]{1,9}', CAST(TRIM(LIBRI.NUMCOLL) AS INTEGER), NULL),\n"
    "  LIBRI.NUMCOLL";

// The series number as a bookseller reads it (the order above uses the same):
// numbers by value (12 before 118), then the others, empty ones first, as text.
inline constexpr const char *SeriesNumberOrder[] = {
    "IIF(TRIM(LIBRI.NUMCOLL) SIMILAR TO '[0-9]{1,9}', 0, 1)",
    "IIF(TRIM(LIBRI.NUMCOLL) SIMILAR TO '[0-9]{1,9}', CAST(TRIM(LIBRI.NUMCOLL) AS INTEGER), NULL)",
    "LIBRI.NUMCOLL",
};

// Joins of the browse statement that its key statement leaves out unless the
// WHERE or ORDER BY names the word given: each meets at most one row per item.
struct OptionalJoin
{
    const char *join;
    const char *word;
};
inline constexpr OptionalJoin BrowseOptionalJoins[] = {
    {"LEFT OUTER JOIN EDITORI ON (LIBRI.EDITORE = EDITORI.ID)", "EDITORI."},
    {"LEFT OUTER JOIN CATEGORIE ON (LIBRI.CATEGORIA = CATEGORIE.ID)", "CATEGORIE."},
    {"LEFT OUTER JOIN COLLANE CLN ON (LIBRI.COLLANA = CLN.ID)", "CLN."},
    {"LEFT OUTER JOIN LINGUE L1 ON (LIBRI.LINGUA = L1.ID)", "L1."},
    {"LEFT OUTER JOIN LINGUE L2 ON (LIBRI.LINGUA_ORIG = L2.ID)", "L2."},
    {"LEFT OUTER JOIN COMBINA_AUTORI(LIBRI.ID, :Modo, LIBRI.TIPO) ON (1=1)", "CAUTORI"},
    {"LEFT OUTER JOIN SUPPORTI ON (LIBRI.SUPPORTO = SUPPORTI.ID)", "SUPPORTI."},
    {"LEFT OUTER JOIN FORMATI ON (LIBRI.FORMATO = FORMATI.ID)", "FORMATI."},
    {"LEFT OUTER JOIN TIPOAUDIO ON (LIBRI.AUDIO = TIPOAUDIO.ID)", "TIPOAUDIO."},
};

} // namespace catalogue_sql
