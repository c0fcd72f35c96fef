#pragma once
// A fresh catalogue file, attached embedded, with one started transaction.
#include "TempDir.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class CatalogueFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString &sql);
    // The first column of the first row, null when there is none.
    QVariant scalar(const QString &sql);

    TempDir tmp;
    QString path;
    fb::Connection conn;
    std::unique_ptr<fb::Transaction> tr;
};
