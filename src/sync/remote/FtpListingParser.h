#pragma once
// Reads the detailed listings FTP servers send for LIST: Unix "ls -l" (with or
// without group, with month names or ISO dates, NetWare), DOS/IIS, EPLF and
// MLSD-style fact lines. Lines it cannot read are left out.
#include "sync/remote/FtpEntry.h"

#include <QByteArray>
#include <QList>

#include <optional>

class FtpListingParser
{
public:
    static QList<FtpEntry> parse(const QByteArray &listing);
    static std::optional<FtpEntry> parseLine(const QString &line);
};
