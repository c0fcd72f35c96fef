#pragma once
// Section [Ricerca] of the settings file: which book sources are asked, in
// which order, and where each one is.
#include <QString>
#include <QStringList>

class IniFile;

struct LookupSettings
{
    static constexpr const char *Section = "Ricerca";

    QStringList sources{QStringLiteral("openlibrary"), QStringLiteral("sbn")}; // Fonti
    QString openLibraryUrl = QStringLiteral("https://openlibrary.org");
    QString googleBooksUrl = QStringLiteral("https://www.googleapis.com");
    QString sbnZ3950 = QStringLiteral("opac.sbn.it:2100/nopac");

    // Every source key known, in the default order of preference.
    static QStringList knownSources();
    // Reads [Ricerca]; missing keys keep their defaults, unknown source names
    // in Fonti are dropped, an empty Fonti turns every source off.
    static LookupSettings read(const IniFile &ini);
};
