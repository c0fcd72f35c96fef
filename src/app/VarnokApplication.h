#pragma once
// The application object: every event's delivery runs under the error reporter.
#include <QApplication>

class VarnokApplication : public QApplication
{
    Q_OBJECT
public:
    VarnokApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
