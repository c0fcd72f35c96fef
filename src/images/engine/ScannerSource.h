#pragma once
// Scanners: list the sources, choose one by its text form, set its options,
// scan a picture.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One setting of a scanner as its driver describes it.
struct ScanOption
{
    enum class Type { Bool, Int, Fixed, String, Button };
    QString name; // the driver's key ("mode", "resolution", "tl-x", ...)
    QString title;
    QString description;
    Type type = Type::Int;
    QString unit; // "mm", "dpi", "%", ... or empty
    bool active = true;
    bool settable = true;
    // Allowed values: a range (MIN to MAX by STEP, 0 for any) or a list.
    bool range = false;
    double min = 0, max = 0, step = 0;
    QList<double> numbers;
    QStringList strings;
    QVariant value; // bool, int, double or QString
};

class ScannerSource
{
public:
    // A scan's progress: the fraction read, from 0 to 1, or -1 when the
    // driver does not know the picture's length.
    using Progress = std::function<void(double)>;

    virtual ~ScannerSource() = default;
    // The sources present now, by the text that selects them again. May
    // take seconds (drivers probe the network): callers keep it off the
    // window's thread.
    virtual QStringList Sources() = 0;
    // Selects SOURCE when the last listing had it; false (nothing selected)
    // otherwise. Quick: it does not list again.
    virtual bool Select(const QString &source) = 0;
    virtual QString Selected() const = 0;
    // Scans with the selected source. A null image when nothing was
    // scanned: CANCELLED returned true while scanning, or the scan failed
    // (ERROR, when given, says why in Italian).
    virtual QImage Acquire(const std::function<bool()> &cancelled, QString *error = nullptr,
                           const Progress &progress = {}) = 0;

    // The selected source's options, in the driver's order.
    virtual QList<ScanOption> Options() { return {}; }
    // Sets option NAME of the selected source; false with ERROR set when
    // the driver refuses it.
    virtual bool SetOption(const QString &name, const QVariant &value, QString *error = nullptr)
    {
        (void)name, (void)value;
        if (error)
            *error = QStringLiteral("Opzione non disponibile");
        return false;
    }
    // Why the last listing found no source, in Italian; empty when it did.
    virtual QString NoSourceReason() const { return {}; }
};
