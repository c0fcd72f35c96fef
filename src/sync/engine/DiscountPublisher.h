#pragma once
// Writes the discount of every published item into the shop in one statement.
#include <QString>

class SyncContext;

class DiscountPublisher
{
public:
    explicit DiscountPublisher(SyncContext &context);

    // Reports its own failures (message box "AggiornaSconti").
    void PublishDiscounts();

    // A discount as the statement writes it: plain decimal, shortest form, 15 digits at most.
    static QString FormatDiscount(double value);
    // The statement for rows of (node id, discount), as sent.
    static QString Statement(const QString &prefix, const QList<std::pair<qint64, double>> &rows);

private:
    SyncContext &m_ctx;
};
