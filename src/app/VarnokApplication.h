#pragma once
// The application object: every event's delivery runs under the error reporter.
#include <QApplication>

class QTranslator;

class VarnokApplication : public QApplication
{
    Q_OBJECT
public:
    VarnokApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Installs Qt's own texts (Yes/No, Cancel, the file dialogs) in Italian;
    // null when the system has no Italian translation of Qt.
    static QTranslator *LoadQtItalian(QObject *owner);
};
