#pragma once
// Scanners through SANE: the devices it reports, selected by their SANE
// device name, their options, and scanning. One SANE call runs at a time,
// whichever thread makes it: listing and scanning run off the window's thread.
#include "images/engine/ScannerSource.h"

#include <QMutex>

class SaneScanner : public ScannerSource
{
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    QStringList Sources() override;
    bool Select(const QString &source) override;
    QString Selected() const override;
    QImage Acquire(const std::function<bool()> &cancelled, QString *error = nullptr,
                   const Progress &progress = {}) override;
    QList<ScanOption> Options() override;
    bool SetOption(const QString &name, const QVariant &value, QString *error = nullptr) override;
    QString NoSourceReason() const override;

    // SANE's status in Italian.
    static QString StatusText(int status);
    // The backends the configuration enables: the dll.conf lines (and
    // dll.d files) of SANE_CONFIG_DIR's folders, or of /etc/sane.d.
    static QStringList EnabledBackends();

private:
    bool init();
    bool openSelected(QString *error);
    void closeHandle();

    mutable QMutex m_lock;
    bool m_initialised = false;
    bool m_initFailed = false;
    QStringList m_listed;
    bool m_everListed = false;
    QString m_selected;
    void *m_handle = nullptr;
};
