#include "app/document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

#include <memory>

namespace phonarix::app {

bool DocumentPrinter::print(const QTextDocument& document) const {
    if (m_printer.isNull())
        return false;
    QPrinter printer(m_printer, QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(kJobName));
    printer.setFullPage(true); // the margin is ours: 10 printer pixels from the paper's edge
    return paint(document, printer) > 0;
}

int DocumentPrinter::paint(const QTextDocument& document, QPagedPaintDevice& device) {
    // The document is laid out at screen resolution (its fonts are sized in screen pixels) and
    // scaled up to the device, so the printout looks as the viewer does.
    const qreal screenDpi =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96.0;
    const qreal scale = device.logicalDpiY() / screenDpi;
    const QRectF body(kMarginDevicePixels, kMarginDevicePixels, device.width() - 2 * kMarginDevicePixels,
                      device.height() - 2 * kMarginDevicePixels);
    if (body.width() <= 0 || body.height() <= 0)
        return 0;

    std::unique_ptr<QTextDocument> copy(document.clone());
    const QSizeF page(body.width() / scale, body.height() / scale);
    copy->setPageSize(page);
    const int pages = std::max(1, copy->pageCount());

    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage())
            return i;
        painter.save();
        painter.translate(body.topLeft());
        painter.scale(scale, scale);
        painter.translate(0, -i * page.height());
        const QRectF visible(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(visible);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return pages;
}

} // namespace phonarix::app
