#pragma once
// The Italian national library catalogue over Z39.50 (YAZ's ZOOM client):
// search by ISBN (Bib-1 use attribute 7), UNIMARC records in UTF-8.
#include "lookup/BookSource.h"

class SbnSource : public BookSource
{
public:
    // ADDRESS: "host:port/database".
    explicit SbnSource(const QString &address, int timeoutSec = 15);
    QString key() const override { return QStringLiteral("sbn"); }
    QString displayName() const override { return QStringLiteral("SBN"); }
    SourceAnswer lookup(const QString &isbn13) override;

private:
    QString m_host;
    int m_port = 2100;
    QString m_database;
    int m_timeoutSec;
};
