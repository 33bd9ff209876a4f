#include "raw_images.h"
#include "resource_paths.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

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

// The skin drawn for high-density screens: twice the size, its top corners cut in finer steps, nothing else
// keyed, and the 1x picture's content: each 2 x 2 block averages to within a few levels of its 1x pixel (the
// finer lines differ by up to 10; a drawing shifted by one 1x pixel differs by more in thousands of places).
TEST(Skin, TwoTimesDrawingIsTheSamePictureInFinerPixels) {
    const QImage skin = phonarix::resources::skinImage();
    const QImage fine = phonarix::resources::skinImage(2);
    ASSERT_EQ(fine.size(), QSize(1500, 1100));
    EXPECT_EQ(fine.devicePixelRatio(), 2.0);
    EXPECT_TRUE(phonarix::resources::skinImage(3).isNull());

    const int cut[] = {12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 2, 1};
    for (int y = 0; y < fine.height(); ++y) {
        const int run = y < 12 ? cut[y] : 0;
        for (int x = 0; x < fine.width(); ++x) {
            const bool corner = x < run || x >= fine.width() - run;
            ASSERT_EQ(isKey(fine.pixel(x, y)), corner) << x << "," << y;
        }
    }

    int far = 0;
    for (int y = 6; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb p = fine.pixel(2 * x + d.x(), 2 * y + d.y());
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
            const QRgb p = skin.pixel(x, y);
            if (std::abs(sum[0] / 4 - qRed(p)) > 12 || std::abs(sum[1] / 4 - qGreen(p)) > 12 ||
                std::abs(sum[2] / 4 - qBlue(p)) > 12) {
                ++far;
            }
        }
    }
    EXPECT_EQ(far, 0);
}

// The program shows the skin and the icon from raw pixels the build makes: they must be the committed pictures,
// pixel for pixel, in the layouts the program draws without converting, at both scales.
TEST(RawImages, AreThoseOfTheCommittedPictures) {
    using phonarix::resources::iconImage;
    using phonarix::resources::skinImage;
    struct Case {
        const char* file;
        QImage raw;
        QImage::Format format;
        qreal ratio;
    };
    for (const Case& c : {Case{"skin.png", skinImage(), QImage::Format_RGB32, 1.0},
                          Case{"skin@2x.png", skinImage(2), QImage::Format_RGB32, 2.0},
                          Case{"icon.png", iconImage(), QImage::Format_ARGB32, 1.0},
                          Case{"icon@2x.png", iconImage(2), QImage::Format_ARGB32, 2.0}}) {
        const QImage committed(QStringLiteral(PHONARIX_RESOURCES_DIR "/") + QLatin1String(c.file));
        ASSERT_FALSE(committed.isNull()) << c.file;
        EXPECT_EQ(c.raw.format(), c.format) << c.file;
        EXPECT_EQ(c.raw.devicePixelRatio(), c.ratio) << c.file;
        EXPECT_EQ(c.raw, committed.convertToFormat(c.format)) << c.file;
    }
    EXPECT_EQ(iconImage(2).size(), QSize(128, 128));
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
