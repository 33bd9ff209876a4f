#include "app/window_shape.h"
#include "raw_images.h"
#include "resource_paths.h"

#include <QImage>

#include <gtest/gtest.h>

using phonarix::app::isKeyPixel;
using phonarix::app::shapeFromSkin;

TEST(WindowShape, KeyPixelNeedsFullRedAndBlue) {
    struct Case {
        QRgb pixel;
        bool cut;
    };
    for (const Case& c : {Case{0xFF00FF, true}, Case{0xFFF0FF, true}, Case{0xFFFFFF, true}, Case{0xFE00FF, false},
                          Case{0xFF00FE, false}, Case{0x000000, false}}) {
        EXPECT_EQ(isKeyPixel(qRgb(qRed(c.pixel), qGreen(c.pixel), qBlue(c.pixel))), c.cut) << std::hex << c.pixel;
    }
}

// Every pixel is in the shape exactly when it is not key-coloured: rows with several runs, a row cut out entirely
// and runs that line up from row to row included.
TEST(WindowShape, HoldsExactlyTheKeptPixels) {
    QImage image(23, 9, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y == 4 || (x * 7 + y * 3) % 5 == 0 || (x > 10 && x < 14)) {
                image.setPixel(x, y, 0xFFFF00FF);
            }
        }
    }
    const QRegion shape = shapeFromSkin(image);
    for (int y = -1; y <= image.height(); ++y) {
        for (int x = -1; x <= image.width(); ++x) {
            const bool inside = image.rect().contains(x, y) && !isKeyPixel(image.pixel(x, y));
            ASSERT_EQ(shape.contains(QPoint(x, y)), inside) << x << "," << y;
        }
    }
}

TEST(WindowShape, RowRunsBecomeRectangles) {
    QImage image(5, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, 0xFFFF00FF);
    image.setPixel(2, 0, 0xFFFFF0FF);
    image.setPixel(4, 1, 0xFFFE00FF); // not quite the key colour: kept
    const QRegion shape = shapeFromSkin(image);
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(1, 0)));
    EXPECT_FALSE(shape.contains(QPoint(2, 0)));
    EXPECT_TRUE(shape.contains(QPoint(3, 0)));
    EXPECT_TRUE(shape.contains(QPoint(4, 0)));
    EXPECT_TRUE(shape.contains(QPoint(4, 1)));
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 5, 2));
}

// The program's own skin cuts the two top corners as a rounded outline and keeps the bottom square.
TEST(WindowShape, SkinRoundsTopCornersOnly) {
    const QImage skin = phonarix::resources::skinImage();
    ASSERT_EQ(skin.size(), QSize(750, 550));
    const QRegion shape = shapeFromSkin(skin);
    const int cutPerRow[] = {6, 4, 3, 2, 1, 1, 0};
    for (int y = 0; y < 7; ++y) {
        const int cut = cutPerRow[y];
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(shape.contains(QPoint(x, y)), x >= cut) << "left x=" << x << " y=" << y;
            EXPECT_EQ(shape.contains(QPoint(749 - x, y)), x >= cut) << "right x=" << x << " y=" << y;
        }
    }
    for (const QPoint corner : {QPoint(0, 549), QPoint(749, 549)}) {
        EXPECT_TRUE(shape.contains(corner));
    }
}

// Laid over a grid of another size (a screen's pixels at a ratio the skin was not drawn for), each grid pixel
// takes the skin pixel under its centre; a centre on the border of two skin pixels takes the one nearer the
// middle, so a symmetric skin keeps a symmetric outline.
TEST(WindowShape, OnAnotherGridTakesTheSkinPixelUnderEachCentre) {
    QImage skin(4, 2, QImage::Format_RGB32); // its top row keyed at both ends
    skin.fill(Qt::black);
    skin.setPixel(0, 0, 0xFFFF00FF);
    skin.setPixel(3, 0, 0xFFFF00FF);
    struct Case {
        QSize size;
        QList<QPoint> cut;
    };
    // At 6 x 3 the centres fall at skin x 0.33, 1 (a border), 1.67, 2.33, 3 (a border), 3.67 and y 0.33, 1, 1.67.
    for (const Case& c :
         {Case{{4, 2}, {{0, 0}, {3, 0}}}, Case{{6, 3}, {{0, 0}, {5, 0}}},
          Case{{8, 4}, {{0, 0}, {1, 0}, {6, 0}, {7, 0}, {0, 1}, {1, 1}, {6, 1}, {7, 1}}}, Case{{2, 1}, {}}}) {
        const QRegion shape = shapeFromSkin(skin, c.size);
        for (int y = -1; y <= c.size.height(); ++y) {
            for (int x = -1; x <= c.size.width(); ++x) {
                const bool inside = QRect(QPoint(0, 0), c.size).contains(x, y) && !c.cut.contains(QPoint(x, y));
                EXPECT_EQ(shape.contains(QPoint(x, y)), inside) << c.size.width() << ": " << x << "," << y;
            }
        }
    }
}
