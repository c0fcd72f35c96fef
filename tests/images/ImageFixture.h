#pragma once
// A data module on a fresh catalogue with two items, on the first of them,
// and a covers folder holding real picture files.
#include "support/ArcFixture.h"
#include "catalogue/CoverImages.h"
#include "images/engine/ImageFiles.h"

#include <QDir>
#include <QImage>

class ImageFixture : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        open();
        covers = dir.path() + QStringLiteral("/Copertine/");
        QDir().mkpath(covers);
        prefs().CopertinePath = QStringLiteral("Copertine/");
        prefs().CopertinePathAbs = covers;
        addItems(2);
        arc->ReopenBrowse();
        arc->TLibri.Refresh();
        arc->Varnok.First();
        arc->TImmagini.Refresh();
    }
    // A W x H picture of colour C saved under the covers folder as NAME.
    QString picture(const QString &name, int w = 40, int h = 30, QColor c = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        const QString path = covers + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(ImageFiles::Save(img, path)) << qPrintable(path);
        return path;
    }
    int itemModified(int id)
    {
        return scalar(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = %1").arg(id)).toInt();
    }
    QList<int> kinds() const
    {
        QList<int> k;
        for (const CoverImages::Row &r : CoverImages(*arc).Rows())
            k << r.kind;
        return k;
    }

    QString covers;
};
