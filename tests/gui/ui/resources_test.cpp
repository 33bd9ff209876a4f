#include "raw_images.h"
#include "resource_paths.h"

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

// The program shows the skin and the icon from raw pixels the build makes: they must be the committed pictures,
// pixel for pixel.
TEST(RawImages, AreThoseOfTheCommittedPictures) {
    const QImage skin(QStringLiteral(PHONARIX_RESOURCES_DIR "/skin.png"));
    const QImage icon(QStringLiteral(PHONARIX_RESOURCES_DIR "/icon.png"));
    ASSERT_FALSE(skin.isNull());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(phonarix::resources::skinImage(), skin.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(phonarix::resources::iconImage(), icon.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_TRUE(phonarix::resources::iconImage().hasAlphaChannel());
    EXPECT_TRUE(QFile::exists(phonarix::resources::cursorPath()));
}

TEST(RawImages, ReaderTakesOnlyWhatTheBuildWrites) {
    using phonarix::resources::imageInNetpbm;
    const QByteArray rgb(2 * 3 * 3, '\x7f');
    const QImage ppm = imageInNetpbm(QByteArray("P6\n2 3\n255\n") + rgb);
    ASSERT_EQ(ppm.size(), QSize(2, 3));
    EXPECT_EQ(ppm.pixel(1, 2), qRgb(0x7f, 0x7f, 0x7f));

    const QByteArray pamHeader("P7\nWIDTH 2\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    const QByteArray rgba = QByteArray::fromHex("10203080").repeated(6);
    const QImage pam = imageInNetpbm(pamHeader + rgba);
    ASSERT_EQ(pam.size(), QSize(2, 3));
    EXPECT_EQ(pam.pixel(1, 2), qRgba(0x10, 0x20, 0x30, 0x80));

    for (const char* header : {"P5\n2 3\n255\n", "P6\n2 3\n65535\n", "P6\n2\n3\n255\n", "P6\n0 3\n255\n",
                               "P6\n-2 3\n255\n", "P6\n99999999999 3\n255\n", "P6\n2 4\n255\n", "P6\n2 3 255\n"}) {
        EXPECT_TRUE(imageInNetpbm(QByteArray(header) + rgb).isNull()) << header;
    }
    for (const char* header : {"P7\nWIDTH 2\nHEIGHT 3\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
                               "P7\nWIDTH 2\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                               "P7\nHEIGHT 3\nWIDTH 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"}) {
        EXPECT_TRUE(imageInNetpbm(QByteArray(header) + rgba).isNull()) << header;
    }
    EXPECT_TRUE(imageInNetpbm(QByteArray("P6\n2 3\n255\n") + rgb.chopped(1)).isNull());
    EXPECT_TRUE(imageInNetpbm(pamHeader.chopped(1)).isNull());
    EXPECT_TRUE(imageInNetpbm({}).isNull());
}

} // namespace
