#include "ui/widgets/title_strip.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using phonarix::ui::TitleStrip;

// The rule, written out on its own: per channel a + r * (b - a) / h, integers, truncating toward zero.
QRgb expectedRow(QColor a, QColor b, int r, int h) {
    auto ch = [&](int x, int y) { return x + r * (y - x) / h; };
    return qRgb(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

struct StripCase {
    const char* name;
    QColor top, bottom;
};

class TitleStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host.resize(760, 40);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    void expectRows(TitleStrip& strip, const StripCase& c) {
        const QImage image = strip.grab().toImage();
        ASSERT_EQ(image.height(), strip.height());
        for (int row = 0; row < image.height(); ++row) {
            const QRgb want = expectedRow(c.top, c.bottom, row, strip.height());
            for (const int x : {0, image.width() / 2, image.width() - 1}) {
                ASSERT_EQ(image.pixel(x, row) & 0xFFFFFF, want & 0xFFFFFF) << c.name << " row " << row << " x " << x;
            }
        }
    }

    QWidget m_host;
};

TEST_F(TitleStripTest, EveryRowFollowsTheIntegerGradient) {
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor jointActive(0x00, 0x00, 0x00);
    const QColor jointInactive(0x37, 0x37, 0x37);
    const QColor silverGrey(0xA0, 0xA0, 0xA4);
    const StripCase cases[] = {
        {"upper, active", silver, jointActive},
        {"lower, active", jointActive, silverGrey},
        {"upper, inactive", silver, jointInactive},
        {"lower, inactive", jointInactive, silverGrey},
    };
    TitleStrip strip(&m_host, QRect(0, 0, 750, 15), cases[0].top, cases[0].bottom);
    strip.show();
    for (const auto& c : cases) {
        strip.setColours(c.top, c.bottom);
        expectRows(strip, c);
    }
}

TEST_F(TitleStripTest, LastRowStopsShortOfTheBottomColour) {
    TitleStrip upper(&m_host, QRect(0, 0, 750, 15), QColor(0xC0, 0xC0, 0xC0), QColor(0x37, 0x37, 0x37));
    TitleStrip lower(&m_host, QRect(0, 15, 750, 15), QColor(0x37, 0x37, 0x37), QColor(0xA0, 0xA0, 0xA4));
    const QImage up = upper.grab().toImage();
    const QImage low = lower.grab().toImage();
    EXPECT_EQ(up.pixel(5, 0) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(up.pixel(5, 14) & 0xFFFFFF, 0x414141u); // 192 + 14 * (55 - 192) / 15 = 192 - 127 (truncated)
    EXPECT_EQ(low.pixel(5, 0) & 0xFFFFFF, 0x373737u);
    EXPECT_EQ(low.pixel(5, 14) & 0xFFFFFF, 0x99999Cu); // 55 + 14 * 105 / 15 = 153, 55 + 14 * 109 / 15 = 156
}

TEST_F(TitleStripTest, RightReleaseAndDoubleClickAreReported) {
    TitleStrip strip(&m_host, QRect(0, 0, 750, 15), Qt::gray, Qt::black);
    strip.show();
    QSignalSpy released(&strip, &TitleStrip::rightReleased);
    QSignalSpy doubled(&strip, &TitleStrip::doubleClicked);
    QTest::mouseClick(&strip, Qt::RightButton, {}, QPoint(100, 7));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toPoint(), strip.mapToGlobal(QPoint(100, 7)));
    QTest::mouseDClick(&strip, Qt::RightButton, {}, QPoint(100, 7));
    EXPECT_EQ(doubled.count(), 0);
    QTest::mouseDClick(&strip, Qt::LeftButton, {}, QPoint(100, 7));
    EXPECT_EQ(doubled.count(), 1);
}

} // namespace
