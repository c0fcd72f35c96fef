/*
 * Derives product codes, image names, Drupal timestamps and the shared field-row columns from an
 * item ID or a moment.
 */
#include "sync/remote/ShopContract.h"

QString ShopContract::ProductModel(qint64 itemId)
{
    return QStringLiteral("L%1").arg(itemId, 5, 10, QLatin1Char('0'));
}

std::optional<qint64> ShopContract::ItemIdFromModel(const QString &model)
{
    bool ok = false;
    // Skips the leading letter, so "L00007" gives 7. A one-character code leaves an empty text,
    // which is not a number.
    const qint64 id = model.mid(1, 10).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QString ShopContract::ImageFileName(qint64 itemId, int slot)
{
    const QString model = ProductModel(itemId);
    if (slot == 0)
        return model + QStringLiteral(".jpg");
    // Slot 3 of item 7 gives "L00007-3.jpg".
    return QStringLiteral("%1-%2.jpg").arg(model).arg(slot);
}

qint64 ShopContract::TimeValue(const QDateTime &moment)
{
    // True epoch seconds: the local wall clock read as UTC put every change
    // hours off for a shop outside UTC.
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Rounds halves upward on both sides of zero: 1500 ms gives 2, -1500 ms gives -1 and -1501 ms
    // gives -2.
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 499) / 1000);
}

qint64 ShopContract::TimeValueNow()
{
    return TimeValue(QDateTime::currentDateTime());
}

QVariantMap ShopContract::FieldRowValues(qint64 nid, qint64 delta)
{
    return {
        {QStringLiteral("entity_type"), FieldEntityType},
        {QStringLiteral("bundle"), FieldBundle},
        {QStringLiteral("deleted"), 0},
        {QStringLiteral("entity_id"), nid},
        {QStringLiteral("revision_id"), nid},
        {QStringLiteral("language"), FieldLanguage},
        {QStringLiteral("delta"), delta},
    };
}
