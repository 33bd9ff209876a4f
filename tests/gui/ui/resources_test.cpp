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
// pixel for pixel, in the layouts the program draws without converting.
TEST(RawImages, AreThoseOfTheCommittedPictures) {
    const QImage skin(QStringLiteral(PHONARIX_RESOURCES_DIR "/skin.png"));
    const QImage icon(QStringLiteral(PHONARIX_RESOURCES_DIR "/icon.png"));
    ASSERT_FALSE(skin.isNull());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(phonarix::resources::skinImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(phonarix::resources::skinImage(), skin.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(phonarix::resources::iconImage().format(), QImage::Format_ARGB32);
    EXPECT_EQ(phonarix::resources::iconImage(), icon.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(QFile::exists(phonarix::resources::cursorPath()));
}

TEST(RawImages, ReaderTakesOnlyWhatTheBuildWrites) {
    using phonarix::resources::imageInPixelFile;
    const auto header = [](const char* width, const char* height, const char* type) {
        return QByteArray("P7\nWIDTH ") + width + "\nHEIGHT " + height + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE " + type +
               "\nENDHDR\n";
    };
    QByteArray pixels;
    for (int i = 0; i < 6; ++i) {
        const quint32 word = 0x80102030;
        pixels.append(reinterpret_cast<const char*>(&word), 4);
    }
    const QImage rgb = imageInPixelFile(header("2", "3", "QT_RGB32") + pixels);
    ASSERT_EQ(rgb.size(), QSize(2, 3));
    EXPECT_EQ(rgb.pixel(1, 2), qRgb(0x10, 0x20, 0x30));
    const QImage argb = imageInPixelFile(header("2", "3", "QT_ARGB32") + pixels);
    ASSERT_EQ(argb.size(), QSize(2, 3));
    EXPECT_EQ(argb.pixel(1, 2), qRgba(0x10, 0x20, 0x30, 0x80));

    for (const QByteArray& bad :
         {header("2", "3", "RGB_ALPHA"), header("2", "3", "QT_RGB888"), header("2", "4", "QT_RGB32"),
          header("0", "3", "QT_RGB32"), header("-2", "3", "QT_RGB32"), header("99999999999", "3", "QT_RGB32"),
          header("2 ", "3", "QT_RGB32"), QByteArray("P6\n2 3\n255\n"),
          header("2", "3", "QT_RGB32").replace("DEPTH 4", "DEPTH 3")}) {
        EXPECT_TRUE(imageInPixelFile(bad + pixels).isNull()) << bad.toStdString();
    }
    EXPECT_TRUE(imageInPixelFile(header("2", "3", "QT_RGB32") + pixels.chopped(1)).isNull());
    EXPECT_TRUE(imageInPixelFile(header("2", "3", "QT_RGB32").chopped(1)).isNull());
    EXPECT_TRUE(imageInPixelFile({}).isNull());
}

} // namespace
