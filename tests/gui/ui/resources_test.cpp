#include "resource_paths.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

bool isKey(QRgb pixel) {
    return qRed(pixel) == 255 && qBlue(pixel) == 255;
}

TEST(Skin, IsA24BitPictureWithOnlyTheTopCornersKeyed) {
    const QImage skin(phonarix::resources::skinPath());
    ASSERT_FALSE(skin.isNull());
    EXPECT_EQ(skin.size(), QSize(750, 550));
    EXPECT_FALSE(skin.hasAlphaChannel());
    EXPECT_EQ(skin.depth() == 24 || skin.format() == QImage::Format_RGB32, true);

    const int cut[] = {6, 4, 3, 2, 1, 1};
    for (int y = 0; y < skin.height(); ++y) {
        const int run = y < 6 ? cut[y] : 0;
        for (int x = 0; x < skin.width(); ++x) {
            const bool corner = x < run || x >= skin.width() - run;
            ASSERT_EQ(isKey(skin.pixel(x, y)), corner) << x << "," << y;
        }
    }
}

TEST(Resources, IconAndTextsAreCompiledIn) {
    const QImage icon(phonarix::resources::iconPath());
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(QFile::exists(phonarix::resources::cursorPath()));
}

} // namespace
