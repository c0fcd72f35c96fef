#pragma once
// "Leggi codice" and the camera view of the acquisition window: the ISBN read
// from a picture's barcode goes into the ISBN of the item being edited and
// starts "Cerca dati".
#include <QString>

#include <functional>

class QWidget;
class TArc;

class BarcodeEntry
{
public:
    // Asks for a picture, reads its EAN-13 and, when it is an ISBN, writes it
    // into the current item (put into edit) and calls LOOKUP with it. Returns
    // the ISBN, empty when none was read (the user has been told why).
    static QString Run(TArc &arc, const std::function<void(const QString &)> &lookup);
    // Writes ISBN, read from a barcode, into the current item (put into edit)
    // and calls LOOKUP with it; false when there is no item to write it into
    // or it could not be written (the user has been told why).
    static bool Use(TArc &arc, const QString &isbn, const std::function<void(const QString &)> &lookup);
};
