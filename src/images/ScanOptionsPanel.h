#pragma once
// The selected scanner's settings in the acquisition window: mode,
// resolution and scan area first, every other setting the driver offers
// under "Avanzate". Each change is announced; the owner applies it and
// hands the driver's options back (one change can change others).
#include "images/engine/ScannerSource.h"

#include <QWidget>

class QFormLayout;
class QGroupBox;
class QTreeWidget;

class ScanOptionsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ScanOptionsPanel(QWidget *parent = nullptr);

    // The options to show, in the driver's order.
    void SetOptions(const QList<ScanOption> &options);
    // The editor of option NAME (null when not shown).
    QWidget *Editor(const QString &name) const;
    QTreeWidget *Advanced() const { return m_advanced; }

    // The Italian label of the options shown first, empty for the others.
    static QString MainLabel(const QString &name);

signals:
    void optionChanged(const QString &name, const QVariant &value);

private:
    QWidget *editorFor(const ScanOption &o);

    QFormLayout *m_main;
    QGroupBox *m_advancedBox;
    QTreeWidget *m_advanced;
    QList<QWidget *> m_editors;
};
