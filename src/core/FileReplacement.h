#pragma once
// Writes a file through a temporary file in the target's folder, for writers
// that take a path rather than a QIODevice (libxlsxwriter, copies made by the
// engine). The target is replaced in one rename by commit(); until then, and
// whenever anything fails, the old file stays as it was. Writers that take a
// QIODevice use QSaveFile, which follows the same rule.
#include <QString>

class FileReplacement
{
public:
    explicit FileReplacement(const QString &target);
    ~FileReplacement(); // removes the temporary file unless committed
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Empty when no temporary file could be made in the target's folder;
    // error() then says why.
    QString temporaryPath() const { return m_temp; }
    QString target() const { return m_target; }
    // Flushes the temporary file to disk and renames it over the target.
    bool commit();
    // Italian text of the last failure ("" when none).
    QString error() const { return m_error; }

private:
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_done = false;
};
