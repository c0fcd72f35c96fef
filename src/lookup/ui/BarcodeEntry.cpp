/*
 * Puts an ISBN read from a barcode into the current item. Run asks for an image file, decodes it
 * through BarcodeReader and passes the ISBN to Use. Use checks that there is an item, puts it in
 * edit, writes the ISBN field and then calls the lookup callback. Each failure is reported in a
 * dialog and ends the call.
 */
#include "lookup/ui/BarcodeEntry.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "lookup/BarcodeReader.h"

#include <QImage>

namespace {

const QString kCaption = QStringLiteral("Leggi codice");

} // namespace

namespace {

bool haveItem(TArc &arc)
{
    // An inactive or empty book table leaves nothing to write into.
    if (arc.TLibri.Active() && !arc.TLibri.IsEmpty())
        return true;
    userDialogs().message(kCaption, QStringLiteral("Nessun libro da completare: creare o scegliere prima un libro."),
                          UserDialogs::Icon::Information);
    return false;
}

} // namespace

bool BarcodeEntry::Use(TArc &arc, const QString &isbn, const std::function<void(const QString &)> &lookup)
{
    if (!haveItem(arc))
        return false;
    // Entering edit or writing the field may throw; in that case the message is shown and the
    // lookup is not started.
    try {
        ItemCommands(arc).EnsureEdit();
        arc.TLibri.FieldByName(QStringLiteral("ISBN")).SetAsString(isbn);
    } catch (const std::exception &e) {
        userDialogs().message(kCaption, QString::fromUtf8(e.what()), UserDialogs::Icon::Error);
        return false;
    }
    // With an empty callback, the ISBN is only written.
    if (lookup)
        lookup(isbn);
    return true;
}

QString BarcodeEntry::Run(TArc &arc, const std::function<void(const QString &)> &lookup)
{
    if (!haveItem(arc))
        return {};
    // The file dialog starts in the covers folder from the preferences.
    const QString file = userDialogs().openFile(kCaption, prefs().CopertinePathAbs,
                                                QStringLiteral("Immagini (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return {};
    const QImage picture(file);
    if (picture.isNull()) {
        userDialogs().message(kCaption, QStringLiteral("Il file \"%1\" non è un'immagine leggibile.").arg(file),
                              UserDialogs::Icon::Warning);
        return {};
    }
    const QString isbn = BarcodeReader::readIsbn(picture);
    if (isbn.isEmpty()) {
        userDialogs().message(kCaption,
                              QStringLiteral("Nell'immagine non c'è il codice a barre di un libro (EAN-13 978/979)."),
                              UserDialogs::Icon::Warning);
        return {};
    }
    return Use(arc, isbn, lookup) ? isbn : QString();
}
