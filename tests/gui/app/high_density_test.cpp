// The main window on a high-density screen. ctest runs this program with QT_SCALE_FACTOR at 2 and at 1.5.
#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "app/screen_skin.h"
#include "raw_images.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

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

} // namespace
