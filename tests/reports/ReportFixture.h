#pragma once
// A data module on a fresh catalogue, previews captured into page models,
// and the PDF tools that read what a report wrote.
#include "support/ArcFixture.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPageModel.h"
#include "reports/ui/ReportPreview.h"

#include <QProcess>
#include <QRegularExpression>

struct PdfInfo
{
    int pages = 0;
    QString pageSize; // "841.89 x 595.276 pts (A4)"
};

inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline PdfInfo pdfInfo(const QString &path)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {path});
    PdfInfo info;
    info.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1).toInt();
    info.pageSize = QRegularExpression(QStringLiteral("Page size:\\s+(.*)")).match(out).captured(1).trimmed();
    return info;
}

// The text of a PDF as pdftotext -layout lays it out.
inline QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

class ReportFixture : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        report::setPreviewHandler([this](report::BandReport &r) {
            previewTitles << r.title;
            previews.push_back(std::make_unique<report::PageModel>(r.pageLayout));
            r.render(*previews.back());
        });
    }
    void TearDown() override
    {
        report::setPreviewHandler({});
        ArcFixture::TearDown();
    }
    // The texts of PAGE joined in drawing order.
    static QStringList texts(const report::Page &page)
    {
        QStringList out;
        for (const report::PageText &t : page.texts)
            out << t.text();
        return out;
    }

    std::vector<std::unique_ptr<report::PageModel>> previews;
    QStringList previewTitles;
};
