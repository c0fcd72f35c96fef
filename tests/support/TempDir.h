#pragma once
// A scratch folder that goes away with the test, and fresh catalogue copies in it.
#include <QString>
#include <QTemporaryDir>

class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Copies the template catalogue to NAME in this folder and returns its path.
    QString freshCatalogue(const QString &name = QStringLiteral("libri.fdb")) const;

private:
    QTemporaryDir m_dir;
};
