#pragma once
// Where cover image files are: the path stored in an image row and the file
// it stands for. The item editor's views and the shop publishing share these
// rules, so a stored path means the same file everywhere.
#include <QString>

// PATH relative to COVERSFOLDER when the file lies in that folder or below
// it, the paths compared as the file system does (links resolved; letter case
// counts where the file system tells case apart); otherwise PATH unchanged.
QString CoverRelativePath(const QString &path, const QString &coversFolder);
// The same against the absolute covers folder of the preferences.
QString CoverRelativePath(const QString &path);

// STORED made a file path: COVERSFOLDER in front of a relative path, ".jpg"
// added when it has no extension. Empty for an empty STORED. The file need
// not exist.
QString CoverLocalPath(const QString &stored, const QString &coversFolder);
// CoverLocalPath when that file exists, else empty.
QString ResolveCoverPath(const QString &stored, const QString &coversFolder);
// The same against the absolute covers folder of the preferences.
QString ResolveCoverPath(const QString &stored);

// Whether A and B name the same file, compared as CoverRelativePath compares.
bool SameCoverFile(const QString &a, const QString &b);
