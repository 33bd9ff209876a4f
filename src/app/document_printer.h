#pragma once

#include <QPrinterInfo>

class QPagedPaintDevice;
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

    // Lays the whole document out into the printable rectangle (the page less the margin on each side)
    // and draws it page by page onto `device`. Returns the number of pages drawn.
    static int paint(const QTextDocument& document, QPagedPaintDevice& device);

private:
    QPrinterInfo m_printer;
};

} // namespace phonarix::app
