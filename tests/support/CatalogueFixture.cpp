/*
 * Gives each test a fresh catalogue file, attached embedded as SYSDBA with an empty password, and
 * one started transaction used by exec and scalar.
 */
#include "CatalogueFixture.h"

#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"

void CatalogueFixture::SetUp()
{
    path = tmp.freshCatalogue();
    conn.attach(QString(), path, {QStringLiteral("SYSDBA"), QString()});
    tr = std::make_unique<fb::Transaction>(conn);
    tr->start();
}

void CatalogueFixture::TearDown()
{
    // The transaction is dropped before the connection it runs on is detached.
    tr.reset();
    conn.detach();
}

void CatalogueFixture::exec(const QString &sql)
{
    fb::Script::executeImmediate(*tr, sql);
}

QVariant CatalogueFixture::scalar(const QString &sql)
{
    fb::Statement st(*tr, sql);
    st.open();
    QVariant v;
    if (st.fetch())
        v = st.value(0);
    st.close();
    return v;
}
