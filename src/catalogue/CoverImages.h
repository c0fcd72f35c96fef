#pragma once
// The image rows of the item being edited (the data module's TImmagini,
// filtered to that item): adding a file, changing a row's kind so that an
// item keeps one front cover at most, and deleting a row.
#include <QList>
#include <QString>
#include <QStringList>

class TArc;

class CoverImages
{
public:
    enum Kind { FrontCover = 0, OtherCover = 1, Inside = 2, Various = 3 };
    struct Row
    {
        int id = 0;
        QString path; // as stored
        int kind = 0;
    };

    // An image row of another item that names a file.
    struct Use
    {
        int imageId = 0;
        int itemId = 0;
        QString title;
    };

    // The longest stored path an image row holds.
    static constexpr int MaxPathLength = 250;

    explicit CoverImages(TArc &arc);

    // The display texts of the kinds, by code.
    static QStringList KindTexts();
    // KindTexts()'s entry, empty for an unknown code.
    static QString KindText(int kind);

    // The item's rows in ID order.
    QList<Row> Rows() const;
    // Appends a row for FILE (its stored path; the file is not copied): a
    // front cover when the item had no images yet, another cover after.
    // Returns the new row's ID, or -1 when the row could not be saved (it is
    // then cancelled).
    int AddImage(const QString &file);
    // Gives the row IMAGEID the kind KIND and marks the item changed; a new
    // front cover demotes the item's former one to another cover. False when
    // the row is missing or could not be saved (its edit is cancelled).
    bool SetKind(int imageId, int kind);
    // Deletes the row IMAGEID (the file stays); marks the item changed when
    // it was the front cover. False when the row is missing or the delete failed.
    bool Delete(int imageId);

    // The image rows of items other than the one being edited whose stored
    // path names FILE (whether or not the file exists), in item order.
    QList<Use> OtherUses(const QString &file) const;
    // Why FILE cannot be stored: its stored path is longer than an image row holds.
    static QString PathTooLongText(const QString &file);
    // "Il file ... è già l'immagine del libro ..." for USES of FILE, or empty.
    static QString UsesText(const QString &file, const QList<Use> &uses);
    // FILE was replaced: every item whose image rows name it, this one
    // included, is marked changed with those rows, so that the shop gets the
    // new picture.
    void MarkUsersChanged(const QString &file);

private:
    // The rows of every item whose stored path names FILE.
    QList<Use> uses(const QString &file) const;
    // The ID of the item being edited, -1 when none.
    int currentItem() const;
    bool locate(int imageId) const;

    TArc &m_arc;
};
