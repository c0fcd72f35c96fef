/*
 * Shows a band report in a Qt print preview, or hands it to a replaceable handler instead. The
 * handler is a function-local static: it is built on first use and shared by every call.
 */
#include "reports/ui/ReportPreview.h"

#include "reports/ReportCanvas.h"
#include "reports/ReportEngine.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace report {

namespace {

PreviewHandler &handler()
{
    // Empty until setPreviewHandler gives it a function, so by default every preview opens the
    // window.
    static PreviewHandler h;
    return h;
}

} // namespace

void setPreviewHandler(PreviewHandler h)
{
    handler() = std::move(h);
}

void preview(BandReport &report, QWidget *parent)
{
    if (handler()) {
        handler()(report);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    printer.setPageLayout(report.pageLayout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.title);
    // The preview asks for its pages through paintRequested, and each request renders the report
    // afresh onto the printer it is given.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter *p) {
        try {
            PainterCanvas canvas(*p, report.pageLayout);
            report.render(canvas);
        } catch (const std::exception &) {
            // A failing run leaves the pages drawn so far.
        }
    });
    if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
        view->fitInView();
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace report
