#pragma once
// A label showing a prefix, a blank and one value of the program's version
// record: "?" when the program has none, "Errore!" when it cannot be read.
#include <QLabel>

class TVersionStaticText : public QLabel
{
    Q_OBJECT
public:
    TVersionStaticText(const QString &prefix, const QString &key, QWidget *parent = nullptr);

    // KEY ("ProductName", "FileVersion") of the version record.
    static QString VersionValue(const QString &key);
};
