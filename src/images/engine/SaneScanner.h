#pragma once
// Scanners through SANE: the devices it reports, selected by their SANE
// device name, scanned with the backend's default options.
#include "images/engine/ScannerSource.h"

class SaneScanner : public ScannerSource
{
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    QStringList Sources() override;
    bool Select(const QString &source) override;
    QString Selected() const override { return m_selected; }
    QImage Acquire(const std::function<bool()> &cancelled, QString *error = nullptr) override;

private:
    bool m_initialised = false;
    QString m_selected;
};
