// The main window on a high-density screen. ctest runs this program with QT_SCALE_FACTOR at 2 and at 1.5.
#include "ani/ani_file.h"
#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "app/screen_skin.h"
#include "gui_support.h"
#include "raw_images.h"
#include "resource_paths.h"
#include "ui/widgets/animated_cursor.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace phonarix::app;
namespace layout = phonarix::app::layout;

namespace {

// The window's bounding shape as the X server holds it.
QRegion serverShape(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    const auto cookie =
        xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window.winId()), XCB_SHAPE_SK_BOUNDING);
    const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return {};
    }
    QRegion shape;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) {
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    return shape;
}

// The cursor the X server shows at the pointer, premultiplied as it keeps it, with its hotspot.
struct ServerCursor {
    QImage image;
    QPoint hotspot;
};

ServerCursor serverCursor() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr));
    const std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> reply(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr), &std::free);
    if (!reply) {
        return {};
    }
    QImage image(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    for (int y = 0; y < image.height(); ++y) {
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * image.width(), image.width(),
                    reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return {image, QPoint(reply->xhot, reply->yhot)};
}

// The program's cursor file's frames as drawn at `size` pixels, premultiplied.
QList<QImage> cursorFrames(int size) {
    QFile file(phonarix::resources::cursorPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    const auto ani = phonarix::ani::readAniCursor(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    QList<QImage> frames;
    if (!ani) {
        return frames;
    }
    for (const auto& frame : ani->frames) {
        const auto image = phonarix::ani::pickIconImage(frame, size);
        if (image) {
            frames << QImage::fromData(reinterpret_cast<const uchar*>(image->file.data()),
                                       static_cast<int>(image->file.size()), "ICO")
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    return frames;
}

// Pixels cut from the left of each row of the 2x skin's top, up to the first row with none.
QList<int> cornerCutOf2xSkin() {
    const QImage skin = phonarix::resources::skinImage(2);
    QList<int> cut;
    for (int y = 0; y < skin.height(); ++y) {
        int x = 0;
        while (x < skin.width() && qRed(skin.pixel(x, y)) == 255 && qBlue(skin.pixel(x, y)) == 255) {
            ++x;
        }
        if (x == 0) {
            break;
        }
        cut << x;
    }
    return cut;
}

class HighDensity : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(qGuiApp->devicePixelRatio(), 1.0) << "run with QT_SCALE_FACTOR above 1";
        m_window.move(0, 0);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    qreal ratio() const { return m_window.devicePixelRatioF(); }
    QSize screenSize() const { return screenPixels(layout::kWindowSize, ratio()); }

    MainWindow m_window;
};

// The skin is the picture drawn at 2x (at another ratio, that picture at the window's size in the screen's
// pixels), never the 1x one enlarged: compared where no control covers it.
TEST_F(HighDensity, SkinIsTheTwoTimesDrawing) {
    const QImage shown = m_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), screenSize());
    const QImage art = phonarix::resources::skinImage(2)
                           .scaled(screenSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    const QRect open(100, 40, 500, 460); // between the two columns of topic buttons, below the strips
    const QRect pixels(QRectF(QPointF(open.topLeft()) * ratio(), QSizeF(open.size()) * ratio()).toRect());
    int differing = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = art.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << pixels.width() * pixels.height() << " pixels";
}

// The X window's shape is the 2x skin's outline in the screen's pixels: every row one run (no seam, nothing cut
// off inside), the top corners rounded alike in steps that never grow downwards, the bottom corners square. At 2
// the steps are exactly the 2x skin's.
TEST_F(HighDensity, ShapeIsTheTwoTimesOutline) {
    const QRegion shape = serverShape(m_window);
    ASSERT_EQ(shape.boundingRect(), QRect(QPoint(0, 0), screenSize()));
    const int width = screenSize().width();
    QList<int> cut;
    for (int y = 0; y < screenSize().height(); ++y) {
        const QRegion row = shape.intersected(QRect(0, y, width, 1));
        ASSERT_EQ(row.rectCount(), 1) << "row " << y;
        const QRect run = row.boundingRect();
        ASSERT_EQ(run.left(), width - 1 - run.right()) << "row " << y;
        if (run.left() == 0) {
            break;
        }
        ASSERT_TRUE(cut.isEmpty() || run.left() <= cut.last()) << "row " << y;
        cut << run.left();
    }
    const QList<int> skinCut = cornerCutOf2xSkin();
    if (ratio() == 2.0) {
        EXPECT_EQ(cut, skinCut);
    } else {
        ASSERT_FALSE(cut.isEmpty());
        EXPECT_NEAR(cut.size(), skinCut.size() * ratio() / 2, 1.0);
        EXPECT_NEAR(cut.first(), skinCut.first() * ratio() / 2, 1.0);
    }
}

// What the screen shows: in each row of the top-left corner, the desktop where the shape cuts the window and
// the window's own picture from the first pixel it keeps.
TEST_F(HighDensity, ScreenShowsTheShape) {
    const QRegion shape = serverShape(m_window);
    const QImage own = m_window.grab(QRect(0, 0, 20, 10)).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = m_window.mapToGlobal(QPoint(0, 0));
    const QImage screen = m_window.screen()
                              ->grabWindow(0, origin.x(), origin.y(), 20, 10)
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), own.size());
    int rowsCut = 0;
    for (int y = 0; y < own.height(); ++y) {
        const int cut = shape.intersected(QRect(0, y, own.width(), 1)).boundingRect().left();
        rowsCut += cut > 0 ? 1 : 0;
        for (int x = 0; x < own.width(); ++x) {
            EXPECT_EQ(screen.pixel(x, y) == own.pixel(x, y), x >= cut) << x << "," << y;
        }
    }
    EXPECT_GT(rowsCut, 0);
}

// The window icon carries the icon drawn at 128 pixels beside the 64-pixel one, and a 2x request gets it.
TEST_F(HighDensity, IconHasTheTwoTimesDrawing) {
    const QIcon icon = m_window.windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(128, 128)));
    const QImage large = icon.pixmap(QSize(64, 64), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(large, phonarix::resources::iconImage(2).convertToFormat(QImage::Format_ARGB32));
}

// Over the window the X server shows the arrow drawn at 64 pixels (at another ratio, that drawing at the
// window's size), never the 32-pixel one enlarged or shrunk: the server takes cursors in its own pixels.
TEST_F(HighDensity, CursorIsTheTwoTimesDrawing) {
    QFile file(phonarix::resources::cursorPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    phonarix::ui::AnimatedCursor cursor;
    ASSERT_TRUE(cursor.loadData(file.readAll()));
    cursor.attach(&m_window);
    const QPoint open(300, 200); // between the two columns of topic buttons: no control's cursor there
    ASSERT_EQ(m_window.childAt(open), nullptr);
    QCursor::setPos(m_window.mapToGlobal(open));

    const int size = static_cast<int>(std::lround(32 * ratio()));
    ServerCursor shown;
    ASSERT_TRUE(phonarix::test::waitUntil([&] { return (shown = serverCursor()).image.width() == size; }))
        << "the server's cursor is " << shown.image.width() << " pixels wide";
    EXPECT_EQ(shown.image.size(), QSize(size, size));
    EXPECT_EQ(shown.hotspot, QPoint(2, 2)); // the arrow's tip
    const QList<QImage> large = cursorFrames(64);
    ASSERT_EQ(large.size(), 8);
    if (ratio() == 2.0) {
        EXPECT_TRUE(large.contains(shown.image)) << "not one of the 64-pixel frames";
    }
    // Not the 32-pixel drawing enlarged: that one's rim is twice as coarse and differs in many pixels.
    for (const QImage& small : cursorFrames(32)) {
        const QImage enlarged = small.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                differing += qAlpha(enlarged.pixel(x, y)) != qAlpha(shown.image.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(differing, size);
    }
}

} // namespace
