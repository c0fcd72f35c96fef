#pragma once
// The print preview of a band report: maximised, the whole page in view;
// printing from it runs the report again on the printer.
#include <functional>

class QWidget;

namespace report {

class BandReport;

// Shows REPORT modally until the user closes the preview.
void preview(BandReport &report, QWidget *parent = nullptr);

// Where previews go instead of a window (tests); an empty handler restores the window.
using PreviewHandler = std::function<void(BandReport &)>;
void setPreviewHandler(PreviewHandler handler);

} // namespace report
