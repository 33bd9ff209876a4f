#pragma once

#include <QPrinterInfo>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QRectF;
class QTextDocument;

namespace phonarix::app {

// Prints a document page by page, without a dialog, on the printer chosen at start-up.
class DocumentPrinter {
public:
    static constexpr int kMarginDevicePixels = 10;
    static constexpr const char* kJobName = "Print file";

    explicit DocumentPrinter(QPrinterInfo printer) : m_printer(std::move(printer)) {}

    // False when there is no printer to print on; nothing is printed then.
    bool print(const QTextDocument& document) const;

    // Names the job and makes the device's pages the printer's printable area, so that the margin lies
    // inside what the printer can reach rather than in its unprintable border.
    static void prepare(QPrinter& printer);

    // The rectangle drawn into, in the device's own coordinates: the page less the margin on each side.
    static QRectF body(const QPaintDevice& device);

    // Lays the whole document out into the body and draws it page by page onto `device`. Returns the
    // number of pages drawn.
    static int paint(const QTextDocument& document, QPagedPaintDevice& device);

private:
    QPrinterInfo m_printer;
};

} // namespace phonarix::app
