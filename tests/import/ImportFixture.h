#pragma once
// A data module on a fresh catalogue, with helpers to write import files and
// count what the catalogue holds.
#include "support/ArcFixture.h"

#include <QFile>

class ImportFixture : public ArcFixture
{
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    int count(const QString &sqlFrom) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlFrom).toInt(); }
    QString text(const QString &sql) { return scalar(sql).toString(); }
};
