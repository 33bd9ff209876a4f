#include "app/native_shape.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <limits>
#include <vector>

namespace phonarix::app {

namespace {

xcb_connection_t* shapeConnection() {
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape != nullptr && shape->present ? connection : nullptr;
}

bool fitsX11(const QRect& rect) {
    constexpr int kMax = std::numeric_limits<std::int16_t>::max();
    return rect.left() >= 0 && rect.top() >= 0 && rect.right() <= kMax && rect.bottom() <= kMax;
}

} // namespace

bool nativeShapeAvailable() {
    return shapeConnection() != nullptr;
}

bool setNativeShape(QWidget& window, const QRegion& devicePixels) {
    xcb_connection_t* connection = shapeConnection();
    if (connection == nullptr || window.windowHandle() == nullptr || window.windowHandle()->handle() == nullptr) {
        return false;
    }
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(devicePixels.rectCount()));
    for (const QRect& rect : devicePixels) {
        if (fitsX11(rect)) {
            rects.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                             static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
        }
    }
    // QRegion's rectangles are sorted into bands, the order X can take without sorting them again.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         static_cast<xcb_window_t>(window.winId()), 0, 0, static_cast<std::uint32_t>(rects.size()),
                         rects.data());
    xcb_flush(connection);
    return true;
}

} // namespace phonarix::app
