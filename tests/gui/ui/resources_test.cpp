#include "resource_paths.h"
#include "skin_image.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

bool isKey(QRgb pixel) {
    return qRed(pixel) == 255 && qBlue(pixel) == 255;
}

TEST(Skin, IsA24BitPictureWithOnlyTheTopCornersKeyed) {
    const QImage skin = phonarix::resources::skinImage();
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

// The program shows the skin from raw pixels the build makes: they must be skin.png's, pixel for pixel.
TEST(Skin, CompiledInPixelsAreThoseOfTheCommittedPicture) {
    const QImage png(QStringLiteral(PHONARIX_RESOURCES_DIR "/skin.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(phonarix::resources::skinImage(), png.convertToFormat(QImage::Format_RGB888));
}

TEST(Skin, PpmReaderTakesOnlyWhatTheBuildWrites) {
    const QByteArray pixels(2 * 3 * 3, '\x7f');
    const QImage good = phonarix::resources::imageInPpm(QByteArray("P6\n2 3\n255\n") + pixels);
    ASSERT_EQ(good.size(), QSize(2, 3));
    EXPECT_EQ(good.pixel(1, 2), qRgb(0x7f, 0x7f, 0x7f));
    for (const char* header : {"P5\n2 3\n255\n", "P6\n2 3\n65535\n", "P6\n2\n3\n255\n", "P6\n0 3\n255\n",
                               "P6\n-2 3\n255\n", "P6\n99999999999 3\n255\n", "P6\n2 4\n255\n", "P6\n2 3 255\n"}) {
        EXPECT_TRUE(phonarix::resources::imageInPpm(QByteArray(header) + pixels).isNull()) << header;
    }
    EXPECT_TRUE(phonarix::resources::imageInPpm(QByteArray("P6\n2 3\n255\n") + pixels.chopped(1)).isNull());
    EXPECT_TRUE(phonarix::resources::imageInPpm({}).isNull());
}

TEST(Resources, IconAndTextsAreCompiledIn) {
    const QImage icon(phonarix::resources::iconPath());
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(QFile::exists(phonarix::resources::cursorPath()));
}

} // namespace
