/*
 * Publishes an item's cover images to the shop. PublishImages reads the item's rows from IMMAGINI,
 * and Slots turns them into local files by slot. Each file is uploaded by FTP unless it is too
 * large or the session's listing already shows a file of the same size. registerFile then writes
 * or updates the file's rows in the mirrored file_managed, field_data_uc_product_image and
 * file_usage tables. When an upload replaces a file the server had listed, removeDerivatives
 * deletes the style copies made from the old one. DeleteProductImageRows and
 * RemoveProductImageFile handle slot 0 of a withdrawn product: the rows first, and the server file
 * after the shop has committed.
 */
#include "sync/engine/ImagePublisher.h"

#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "sync/engine/SyncContext.h"
#include "sync/remote/FtpEntry.h"
#include "sync/remote/ShopContract.h"

#include <QFileInfo>
#include <QImageReader>

ImagePublisher::ImagePublisher(SyncContext &context) : m_ctx(context) {}

QStringList ImagePublisher::Slots(const QList<ImageRow> &rows, const QString &coversPath, bool onlyFirst)
{
    // One place per row plus slot 0, so next can never run past the end even when every row is a
    // further cover. For example, three rows give four places.
    QStringList bySlot(rows.size() + 1);
    int next = 1;
    for (const ImageRow &r : rows) {
        // A row whose path does not resolve to a local file is skipped and leaves no gap in the
        // slot numbering.
        const QString local = ResolveCoverPath(r.path, coversPath);
        if (local.isEmpty())
            continue;
        // A later kind-0 row overwrites an earlier one in slot 0. Kinds other than 0, 1 and 2 are
        // ignored.
        if (r.kind == 0)
            bySlot[0] = local;
        else if ((r.kind == 1 || r.kind == 2) && !onlyFirst)
            bySlot[next++] = local;
    }
    // Trailing empty places are dropped, but slot 0 stays even when it is empty. Rows (kind 1 a,
    // kind 0 b) give [b, a]; a lone kind-1 row with onlyFirst gives [""].
    while (bySlot.size() > 1 && bySlot.last().isEmpty())
        bySlot.removeLast();
    return bySlot;
}

qint64 ImagePublisher::ListedSize(const QList<FtpEntry> &listing, const QString &fileName)
{
    // Servers list bare names whatever folder was asked for: match the name.
    for (const FtpEntry &e : listing)
        if (!e.isDirectory && e.name == fileName)
            return e.size < 0 ? 0 : e.size;
    return -1;
}

QString ImagePublisher::StylesFolder(const QString &ftpFilePath)
{
    // Trailing slashes are removed first so that the parent of the covers' folder is taken.
    // "files/covers/" gives "files/styles/", and a path with no slash gives just "styles/".
    QString folder = ftpFilePath;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? QString() : folder.left(slash + 1)) + QStringLiteral("styles/");
}

void ImagePublisher::removeDerivatives(const QString &fileName)
{
    FtpClient &ftp = m_ctx.Session.Ftp();
    const QString styles = StylesFolder(m_ctx.Prefs.FTPFilePath);
    const QString relative = ShopContract::ImageUri(fileName).mid(int(qstrlen("public://")));
    QList<FtpEntry> entries;
    try {
        entries = ftp.list(styles);
    } catch (const std::exception &) {
        // A shop without generated copies has no styles folder.
        return;
    }
    // Only subfolders are styles. "." and ".." are skipped so the removal never looks outside the
    // styles folder.
    for (const FtpEntry &e : entries) {
        if (!e.isDirectory || e.name == QLatin1String(".") || e.name == QLatin1String(".."))
            continue;
        try {
            // Each failure is caught on its own, so a style without a copy does not stop the
            // removal from the other styles.
            ftp.remove(styles + e.name + QStringLiteral("/public/") + relative);
        } catch (const std::exception &) {
            // That style has no copy of this cover yet.
        }
    }
}

bool ImagePublisher::ensureConnected()
{
    FtpClient &ftp = m_ctx.Session.Ftp();
    // A connection is tried only when none is open. A failure is swallowed, and the result is
    // simply whether a connection exists afterwards.
    if (!ftp.isConnected()) {
        try {
            ftp.connectToHost(30000);
        } catch (const std::exception &) {
            // Reported per file by the caller.
        }
    }
    return ftp.isConnected();
}

bool ImagePublisher::PublishImages(int itemId, qint64 nid)
{
    // Reset first, so Uploaded describes this call even when the call returns early or fails.
    m_uploaded = false;
    // With OnlyData no image is touched, and the item counts as having none.
    if (m_ctx.Flags.OnlyData)
        return false;
    bool result = false;
    try {
        // One statement prepared for the run, not a filter on the image
        // table that prepares its own again for every item.
        if (m_rows.SQL().isEmpty()) {
            m_rows.SetSQL(QStringLiteral("SELECT PATH, TIPO FROM IMMAGINI WHERE LIBRO = :Libro ORDER BY ID"));
            m_rows.SetTransaction(&m_ctx.Arc.TransFB);
        }
        // The query is closed before the parameter is set, so it reopens with this item's value.
        m_rows.Close();
        m_rows.ParamByName(QStringLiteral("Libro")).SetAsInteger(itemId);
        m_rows.Open();
        QList<ImageRow> rows;
        // The field references are taken once after Open and read again on each row of the loop.
        const Field &path = m_rows.FieldByName(QStringLiteral("PATH"));
        const Field &kind = m_rows.FieldByName(QStringLiteral("TIPO"));
        for (m_rows.First(); !m_rows.Eof(); m_rows.Next())
            rows.append(ImageRow{path.AsString(), kind.AsInteger()});
        m_rows.Close();
        const QStringList bySlot = Slots(rows, m_ctx.Prefs.CopertinePath, m_ctx.Prefs.OnlyFirst);

        FtpClient &ftp = m_ctx.Session.Ftp();
        for (int slot = 0; slot < bySlot.size(); ++slot) {
            const QString local = bySlot.at(slot);
            if (local.isEmpty())
                continue;
            // The remote name is built from the item and the slot, not from the local file's name.
            const QString fileName = ShopContract::ImageFileName(itemId, slot);
            const QString remote = m_ctx.Prefs.FTPFilePath + fileName;
            // The listing is the one the session already holds, so this check costs no round trip
            // per file. A listed file counts as present even if this run does not send it.
            const qint64 serverSize = ListedSize(m_ctx.Session.Listing(), fileName);
            const bool listed = serverSize >= 0;
            bool present = listed;
            const QFileInfo info(local);
            // A local file that has gone has size -1. It matches nothing and goes on to put.
            const qint64 size = info.exists() ? info.size() : -1;

            if (ensureConnected()) {
                // Outside debug mode, a file above UploadLimit is never sent. A file whose listed
                // size equals its local size is taken as unchanged unless ForceCovers is set.
                const bool tooLarge = size > UploadLimit && !m_ctx.Debug;
                const bool same = serverSize > 0 && serverSize == size && !m_ctx.Flags.ForceCovers;
                if (tooLarge || same) {
                    // Of the skipped files, only those above ReportLimit are logged, so a file
                    // between UploadLimit and ReportLimit is skipped without a word.
                    if (size > ReportLimit && !m_ctx.Debug)
                        m_ctx.Log(QStringLiteral("Errore: libro %1 = %2 bytes").arg(itemId).arg(size));
                } else {
                    if (m_ctx.Debug)
                        m_ctx.Log(QStringLiteral("FTP.Put: %1 %2 %3").arg(size).arg(local, remote));
                    try {
                        ftp.put(local, remote);
                        present = true;
                        m_uploaded = true;
                        // Style copies are removed only when the server already had a file under
                        // this name; a first upload has none to remove.
                        if (listed)
                            removeDerivatives(fileName);
                    } catch (const std::exception &e) {
                        m_ctx.Log(QStringLiteral("%1 - %2").arg(itemId).arg(SyncContext::ErrorText(e)));
                        // The connection is dropped after a failed put, so the next slot's
                        // ensureConnected opens a fresh one.
                        if (ftp.isConnected())
                            ftp.disconnect();
                        // A failed put marks the slot absent even when an older copy was listed,
                        // so no rows are written for it.
                        present = false;
                    }
                }
            } else {
                // Without a connection the slot is logged, but it is still registered below when
                // the listing had it.
                m_ctx.Log(QStringLiteral("%1 - errore FTP").arg(itemId));
            }

            if (present) {
                registerFile(nid, slot, fileName, local, size);
                result = true;
            }
        }
    } catch (const std::exception &) {
        // The item goes on without (the rest of) its images.
    }
    // An exception from the query or from the row writing ends the loop; slots registered before
    // it still make the result true.
    return result;
}

void ImagePublisher::registerFile(qint64 nid, int slot, const QString &fileName, const QString &localPath, qint64 size)
{
    const QString uri = ShopContract::ImageUri(fileName);
    const qint64 now = ShopContract::TimeValueNow();

    ShopTableMirror &files = m_ctx.Session.Table(QStringLiteral("file_managed"));
    // An existing file row with the same URI is reused with its fid, so a replaced cover keeps its
    // id. Otherwise a new fid is taken from the session's ids.
    int row = files.locate({{QStringLiteral("uri"), uri}});
    qint64 fid = 0;
    if (row >= 0)
        fid = files.value(row, QStringLiteral("fid")).toLongLong();
    else
        fid = m_ctx.Session.Ids().takeFid();
    // Every column is written on update as well, so filesize and timestamp always follow the
    // latest check.
    const QVariantMap fileValues = {
        {QStringLiteral("fid"), fid},
        {QStringLiteral("uid"), ShopContract::OwnerUid},
        {QStringLiteral("filename"), fileName},
        {QStringLiteral("uri"), uri},
        {QStringLiteral("filemime"), ShopContract::ImageMime},
        {QStringLiteral("status"), 1},
        {QStringLiteral("filesize"), size},
        {QStringLiteral("timestamp"), now},
    };
    if (row >= 0)
        files.updateRow(row, fileValues);
    else
        files.insertRow(fileValues);

    ShopTableMirror &images = m_ctx.Session.Table(QStringLiteral("field_data_uc_product_image"));
    // The image row is keyed by node and delta, with delta equal to the slot, so there is one row
    // per slot.
    QVariantMap imageValues = ShopContract::FieldRowValues(nid, slot);
    imageValues.insert(QStringLiteral("uc_product_image_fid"), fid);
    imageValues.insert(QStringLiteral("uc_product_image_alt"), QString());
    imageValues.insert(QStringLiteral("uc_product_image_title"), QString());
    // The size the picture is shown at: a portrait photo stored turned
    // (EXIF orientation 5 to 8) is as wide as it is stored high.
    QImageReader reader(localPath);
    reader.setAutoTransform(true);
    QSize pixels = reader.size();
    // reader.size() gives the stored dimensions, and transformation() reports the EXIF turn. A
    // turn by 90 degrees swaps them: a file stored 4000 by 3000 with orientation 6 is registered
    // as 3000 wide and 4000 high.
    if (pixels.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        pixels.transpose();
    // An unreadable or empty image is registered at FallbackWidth by FallbackHeight rather than at
    // a zero size.
    const bool readable = pixels.isValid() && !pixels.isEmpty();
    imageValues.insert(QStringLiteral("uc_product_image_width"), readable ? pixels.width() : FallbackWidth);
    imageValues.insert(QStringLiteral("uc_product_image_height"), readable ? pixels.height() : FallbackHeight);
    row = images.locate({{QStringLiteral("entity_id"), nid}, {QStringLiteral("delta"), slot}});
    if (row >= 0)
        images.updateRow(row, imageValues);
    else
        images.insertRow(imageValues);

    ShopTableMirror &usage = m_ctx.Session.Table(QStringLiteral("file_usage"));
    const QVariantMap usageValues = {
        {QStringLiteral("fid"), fid},
        {QStringLiteral("module"), ShopContract::FileUsageModule},
        {QStringLiteral("type"), ShopContract::FileUsageType},
        {QStringLiteral("id"), nid},
        {QStringLiteral("count"), 1},
    };
    // file_usage is found by fid alone, so each file has a single usage row, pointing at this node
    // with count 1.
    row = usage.locate({{QStringLiteral("fid"), fid}});
    if (row >= 0)
        usage.updateRow(row, usageValues);
    else
        usage.insertRow(usageValues);
}

// Only the slot-0 file is handled here: its usage row goes first, then its file row, both as
// changes to the mirrored tables. Failures are logged rather than thrown, so the product's
// deletion carries on.
void ImagePublisher::DeleteProductImageRows(int itemId)
{
    try {
        const QString fileName = ShopContract::ImageFileName(itemId, 0);
        ShopTableMirror &files = m_ctx.Session.Table(QStringLiteral("file_managed"));
        const int row = files.locate({{QStringLiteral("filename"), fileName}});
        if (row >= 0) {
            const qint64 fid = files.value(row, QStringLiteral("fid")).toLongLong();
            ShopTableMirror &usage = m_ctx.Session.Table(QStringLiteral("file_usage"));
            const int u = usage.locate({{QStringLiteral("fid"), fid}});
            if (u >= 0)
                usage.deleteRow(u);
            files.deleteRow(row);
        }
    } catch (const std::exception &e) {
        m_ctx.Log(QStringLiteral("(image: %1) - %2").arg(itemId).arg(SyncContext::ErrorText(e)));
    }
}

// The server file is found by the same slot-0 name. Its style copies are removed whether or not
// the remove succeeded, and nothing happens without a connection.
void ImagePublisher::RemoveProductImageFile(int itemId)
{
    try {
        const QString fileName = ShopContract::ImageFileName(itemId, 0);
        FtpClient &ftp = m_ctx.Session.Ftp();
        if (ensureConnected()) {
            try {
                ftp.remove(m_ctx.Prefs.FTPFilePath + fileName);
            } catch (const std::exception &) {
                // A file already gone is no failure.
            }
            removeDerivatives(fileName);
        }
    } catch (const std::exception &e) {
        m_ctx.Log(QStringLiteral("(image: %1) - %2").arg(itemId).arg(SyncContext::ErrorText(e)));
    }
}
