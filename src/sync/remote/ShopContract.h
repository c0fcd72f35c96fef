#pragma once
// The fixed values the program writes into the shop and the rules that link
// a catalogue item to its product.
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

class ShopContract
{
public:
    static inline const QString NodeType = QStringLiteral("product");
    static inline const QString NodeLanguage = QStringLiteral("it");
    static inline const QString FieldLanguage = QStringLiteral("und");
    static inline const QString FieldEntityType = QStringLiteral("node");
    static inline const QString FieldBundle = QStringLiteral("product");
    static constexpr int NodeUid = 1;
    static constexpr int OwnerUid = 3;
    static inline const QString WeightUnits = QStringLiteral("g");
    static inline const QString LengthUnits = QStringLiteral("cm");
    static inline const QString ImageMime = QStringLiteral("image/jpeg");
    static inline const QString ImageUriFolder = QStringLiteral("public://libri/");
    static inline const QString FileUsageModule = QStringLiteral("file");
    static inline const QString FileUsageType = QStringLiteral("node");

    // "L" and the item ID in at least five digits: 7 -> L00007, 123456 -> L123456.
    static QString ProductModel(qint64 itemId);
    // The item ID of a product code: characters 2 to 11 as an integer;
    // nothing when they are not a number.
    static std::optional<qint64> ItemIdFromModel(const QString &model);
    // L00007.jpg for slot 0, L00007-1.jpg for slot 1 and up.
    static QString ImageFileName(qint64 itemId, int slot);
    static QString ImageUri(const QString &fileName) { return ImageUriFolder + fileName; }
    // Term of an item kind in the shop's catalogue vocabulary (Libro 0 -> 1).
    static int KindTerm(int kind) { return kind + 1; }

    // Seconds since 1970 UTC, as Drupal writes its times, rounded.
    static qint64 TimeValue(const QDateTime &moment);
    static qint64 TimeValueNow();

    // The columns every field_data_ row shares.
    static QVariantMap FieldRowValues(qint64 nid, qint64 delta = 0);
};
