#pragma once
// Text files of the program are UTF-8; those written by older copies of it,
// or by hand on Windows, are in the Windows-1252 code page.
#include <QByteArrayView>
#include <QString>

// UTF-8 when BYTES are valid UTF-8, Windows-1252 otherwise.
QString decodeUtf8Or1252(QByteArrayView bytes);
