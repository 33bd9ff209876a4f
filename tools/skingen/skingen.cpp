// Draws the program's skin and icon, at 1x and at 2x for high-density screens: skingen <resources folder>
// and the icon alone at another size, for the desktop's icon theme: skingen --icon SIZE FILE
// and a picture's pixels as they lie in memory, which the program shows without decoding: skingen --pixels PNG OUT
//
// skin.png: 750 x 550, 24-bit RGB, an abstract dark picture (glows, wave arcs, a faint dot grid). Pixels whose red
// and blue are both 255 are cut out of the window shape; the picture has none except the key colour #FF00FF that
// rounds the two top corners (6, 4, 3, 2, 1, 1 pixels from the top row down at each end).
// skin@2x.png: the same picture drawn at 1500 x 1100, its corners rounded in the finer steps that size allows.
// icon.png: 64 x 64 with alpha, a phone over a wave on a rounded dark tile; icon@2x.png: the same at 128 x 128.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <array>
#include <cstdio>
#include <span>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 550;
constexpr std::array<int, 6> kCornerCut{6, 4, 3, 2, 1, 1};
// The same curve in half-pixel steps: about the area of the 1x cut, without its stairs.
constexpr std::array<int, 12> kCornerCut2x{12, 10, 8, 7, 6, 5, 4, 3, 3, 2, 2, 1};
constexpr QRgb kKey = 0xFF00FF;

void glow(QPainter& painter, QPointF centre, qreal radius, QColor colour) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    colour.setAlpha(0);
    gradient.setColorAt(1, colour);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), gradient);
}

// Drawn in 1x units; at scale 2 every stroke, glow and dot lands on the same spot, in four times the pixels.
QImage drawSkin(int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (scale != 1) {
        painter.scale(scale, scale);
    }

    QLinearGradient base(0, 0, kWidth * 0.3, kHeight);
    base.setColorAt(0, QColor(0x1A, 0x1D, 0x24));
    base.setColorAt(1, QColor(0x07, 0x08, 0x0B));
    painter.fillRect(QRect(0, 0, kWidth, kHeight), base);

    glow(painter, {560, 190}, 400, QColor(0x0E, 0x5A, 0x66, 110));
    glow(painter, {140, 480}, 320, QColor(0x3A, 0x22, 0x5C, 90));
    glow(painter, {720, 520}, 220, QColor(0x10, 0x30, 0x58, 80));

    // Waves spreading from a point below the right edge, like a signal.
    for (int ring = 0; ring < 26; ++ring) {
        const qreal r = 120 + ring * 34.0;
        painter.setPen(QPen(QColor(0x6F, 0xC8, 0xD6, 34 - ring), ring % 3 == 0 ? 1.6 : 0.8));
        painter.drawEllipse(QPointF(905, 690), r, r);
    }
    // A few long diagonal light strokes.
    for (int line = 0; line < 7; ++line) {
        const qreal x = -120 + line * 115.0;
        QLinearGradient stroke(x, 0, x + 380, kHeight);
        stroke.setColorAt(0, QColor(255, 255, 255, 0));
        stroke.setColorAt(0.5, QColor(0xB8, 0xD8, 0xFF, 18 + line * 2));
        stroke.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(QPen(QBrush(stroke), 1.0));
        painter.drawLine(QPointF(x, 0), QPointF(x + 380, kHeight));
    }
    // Faint dot grid: one 1x pixel each, a square of pixels at a larger scale.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 12; y < kHeight; y += 24) {
        for (int x = 12; x < kWidth; x += 24) {
            painter.fillRect(QRect(x, y, 1, 1), QColor(0x9A, 0xB4, 0xC8, 22 + ((x / 24 + y / 24) % 4) * 6));
        }
    }
    painter.end();

    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            if (qRed(pixel) == 255 && qBlue(pixel) == 255) {
                rgb.setPixel(x, y, qRgb(255, qGreen(pixel), 254)); // keep the picture out of the shape's key
            }
        }
    }
    const auto cut = scale == 1 ? std::span<const int>(kCornerCut) : std::span<const int>(kCornerCut2x);
    for (int y = 0; y < static_cast<int>(cut.size()); ++y) {
        for (int i = 0; i < cut[static_cast<std::size_t>(y)]; ++i) {
            rgb.setPixel(i, y, kKey);
            rgb.setPixel(rgb.width() - 1 - i, y, kKey);
        }
    }
    return rgb;
}

// Drawn on a 64-unit grid and scaled, so every size shows the same picture; at 64 the scale is exactly 1.
QImage drawIcon(int size = 64) {
    constexpr int kSize = 64;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / qreal(kSize), size / qreal(kSize));

    QLinearGradient tile(0, 0, kSize, kSize);
    tile.setColorAt(0, QColor(0x1F, 0x6E, 0x7C));
    tile.setColorAt(1, QColor(0x0B, 0x18, 0x2C));
    painter.setPen(QPen(QColor(0x05, 0x0A, 0x12), 1.5));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Waves behind the phone.
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        painter.setPen(QPen(QColor(0xA8, 0xF0, 0xFF, 200 - ring * 50), 2.5));
        const qreal r = 10 + ring * 7.0;
        painter.drawArc(QRectF(40 - r, 20 - r, 2 * r, 2 * r), -10 * 16, 100 * 16);
    }
    // The phone: body, screen, keypad dots.
    painter.setPen(QPen(QColor(0x04, 0x08, 0x10), 1.5));
    painter.setBrush(QColor(0xE8, 0xEE, 0xF4));
    painter.drawRoundedRect(QRectF(14, 12, 24, 42), 5, 5);
    painter.setBrush(QColor(0x12, 0x3C, 0x4E));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(17.5, 17, 17, 14), 2, 2);
    painter.setBrush(QColor(0x30, 0x3A, 0x48));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            painter.drawEllipse(QPointF(20.5 + col * 5.5, 36 + row * 5.0), 1.5, 1.5);
        }
    }
    painter.end();
    return image;
}

// A PAM whose rows are Qt's own 32-bit pixels (QT_RGB32 without alpha, QT_ARGB32 with it), in this machine's
// byte order: the program shows them as they are. The layout resources/raw_images.cpp reads.
bool savePixels(const QString& pngPath, const QString& path) {
    const QImage png(pngPath);
    const bool alpha = png.hasAlphaChannel();
    const QImage image = png.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "skingen: cannot read %s or write %s\n", qPrintable(pngPath), qPrintable(path));
        return false;
    }
    file.write("P7\nWIDTH " + QByteArray::number(image.width()) + "\nHEIGHT " + QByteArray::number(image.height()) +
               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE " + (alpha ? "QT_ARGB32" : "QT_RGB32") + "\nENDHDR\n");
    for (int y = 0; y < image.height(); ++y) {
        file.write(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    }
    if (!file.commit()) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool save(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--icon")) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[2]).toInt(&number);
        if (!number || size < 16 || size > 1024) {
            std::fprintf(stderr, "skingen: icon size must be 16 to 1024 pixels\n");
            return 2;
        }
        return save(drawIcon(size), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--pixels")) {
        return savePixels(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <resources folder>\n       skingen --icon SIZE FILE\n"
                             "       skingen --pixels PNG OUT\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = save(drawSkin(1), folder + QStringLiteral("/skin.png")) &&
                    save(drawSkin(2), folder + QStringLiteral("/skin@2x.png")) &&
                    save(drawIcon(), folder + QStringLiteral("/icon.png")) &&
                    save(drawIcon(128), folder + QStringLiteral("/icon@2x.png"));
    return ok ? 0 : 1;
}
