#pragma once
// Scanners: list the sources, choose one by its text form, scan a picture.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class ScannerSource
{
public:
    virtual ~ScannerSource() = default;
    // The sources present now, by the text that selects them again.
    virtual QStringList Sources() = 0;
    // False (nothing selected) when SOURCE is not present.
    virtual bool Select(const QString &source) = 0;
    virtual QString Selected() const = 0;
    // Scans with the selected source and the driver's default settings. A
    // null image when nothing was scanned: CANCELLED returned true while
    // scanning, or the scan failed (ERROR, when given, says why).
    virtual QImage Acquire(const std::function<bool()> &cancelled, QString *error = nullptr) = 0;
};
