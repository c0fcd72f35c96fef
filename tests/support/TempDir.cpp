/*
 * Creates a uniquely named scratch folder under the system temp path, and copies the template
 * catalogue into it on request.
 */
#include "TempDir.h"

#include "TestPaths.h"

#include <QFile>
#include <gtest/gtest.h>

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/varnok-test-XXXXXX")) {}

QString TempDir::freshCatalogue(const QString &name) const
{
    const QString target = file(name);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(testpaths::templateCatalogue(), target))
        ADD_FAILURE() << "cannot copy the template catalogue " << testpaths::templateCatalogue().toStdString();
    // The copy is made owner-readable and writable, whatever permissions the template carries.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
