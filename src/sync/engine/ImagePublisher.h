#pragma once
// Cover images of one item: uploaded by FTP when the server lacks them and
// registered in the shop as managed files, product images and file usages.
#include "catalogue/data/SqlQuery.h"

#include <QList>
#include <QString>

class SyncContext;
struct FtpEntry;

class ImagePublisher
{
public:
    static constexpr qint64 UploadLimit = 204800;  // larger files only in debug mode
    static constexpr qint64 ReportLimit = 2048000; // larger skipped files are reported
    static constexpr int FallbackWidth = 190;
    static constexpr int FallbackHeight = 220;

    explicit ImagePublisher(SyncContext &context);

    // True when at least one image of the item is on the server afterwards.
    bool PublishImages(int itemId, qint64 nid);
    // Whether the last PublishImages sent a file.
    bool Uploaded() const { return m_uploaded; }
    // The cover's file rows of a withdrawn product (queued with its other
    // rows), and after the shop committed, the cover file on the server.
    void DeleteProductImageRows(int itemId);
    void RemoveProductImageFile(int itemId);

    // The local files of the item's images by slot (empty where none): the
    // front cover in slot 0, further covers and interiors from slot 1 unless
    // ONLYFIRST. ROWS are (PATH, TIPO) in ID order.
    struct ImageRow
    {
        QString path;
        int kind = 0;
    };
    static QStringList Slots(const QList<ImageRow> &rows, const QString &coversPath, bool onlyFirst);
    // The listed size of FILENAME, or -1 when the listing lacks it.
    static qint64 ListedSize(const QList<FtpEntry> &listing, const QString &fileName);

    // The folder of the shop's image-style copies: "styles/" in the files
    // folder, which holds the covers' folder FTPFILEPATH.
    static QString StylesFolder(const QString &ftpFilePath);

private:
    bool ensureConnected();
    // Deletes the shop's generated copies of a cover under every style, so
    // that the shop makes them again from the new file.
    void removeDerivatives(const QString &fileName);
    void registerFile(qint64 nid, int slot, const QString &fileName, const QString &localPath, qint64 size);

    SyncContext &m_ctx;
    bool m_uploaded = false;
    SqlQuery m_rows; // the item's image rows
};
