#include "ui/services/fonts.h"
#include "ui/widgets/gradient_button.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

using phonarix::ui::GradientButton;
using Face = GradientButton::Face;
using Look = GradientButton::Look;
using State = GradientButton::State;

constexpr QRect kGeometry(10, 10, 70, 25);
constexpr QPoint kInside(35, 12);

QFont crispFont() {
    // Without antialiasing every caption pixel is exactly the caption or the shadow colour.
    QFont font = phonarix::ui::uiFont(QStringLiteral("MS Sans Serif"), 14, true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool near(QRgb pixel, const QColor& want, int tolerance = 2) {
    return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
           std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

using Pixels = std::set<std::pair<int, int>>;

// Pixels of one colour inside the border.
Pixels pixelsOf(const QImage& image, const QColor& colour) {
    Pixels found;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF)) {
                found.emplace(x, y);
            }
        }
    }
    return found;
}

class GradientButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host.resize(200, 100);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
    }

    GradientButton& makeButton(const Look& look, int blendSteps = 0) {
        m_button.reset();
        QTest::mouseMove(&m_host, QPoint(190, 90)); // the new button starts without the pointer over it
        m_button = std::make_unique<GradientButton>(&m_host, kGeometry, QStringLiteral("XW"), crispFont(),
                                                    QStringLiteral("tip"), QVariant(QStringLiteral("value")), look);
        m_button->setBlendSteps(blendSteps);
        m_button->show();
        return *m_button;
    }

    void bringTo(GradientButton& button, State state) {
        switch (state) {
        case State::Normal:
            break;
        case State::Over:
            QTest::mouseMove(&button, kInside);
            break;
        case State::Pressed:
            QTest::mousePress(&button, Qt::LeftButton, {}, kInside);
            break;
        case State::Disabled:
            button.setEnabled(false);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return button.state() == state; }));
    }

    QWidget m_host;
    std::unique_ptr<GradientButton> m_button;
};

// Each face of each look, painted: border, fill at the middle and near the edge rows, and the caption's shadow
// copy at its shift (none visible with shift 0).
TEST_F(GradientButtonTest, EveryFaceOfEveryLookPaintsItsColours) {
    const std::pair<const char*, Look> looks[] = {
        {"standard", GradientButton::standardLook()},
        {"close", GradientButton::closeLook()},
        {"minimise", GradientButton::minimiseLook()},
    };
    for (const auto& [lookName, look] : looks) {
        for (const State state : {State::Normal, State::Over, State::Pressed, State::Disabled}) {
            GradientButton& button = makeButton(look);
            bringTo(button, state);
            const Face face = button.currentTargetFace();
            const std::string where = std::string(lookName) + " face " + std::to_string(static_cast<int>(state));
            ASSERT_EQ(face, button.displayedFace()) << where;
            const QImage image = button.grab().toImage();
            const int w = image.width();
            const int h = image.height();

            EXPECT_TRUE(near(image.pixel(0, h / 2), face.border, 0)) << where;
            EXPECT_TRUE(near(image.pixel(w / 2, 0), face.border, 0)) << where;
            EXPECT_TRUE(near(image.pixel(w - 1, h - 1), face.border, 0)) << where;
            if (face.fill == Face::Fill::MirroredVertical) {
                EXPECT_TRUE(near(image.pixel(2, (h - 1) / 2), face.centre)) << where;
                // Row 1 is 11/12 of the way from the centre to the edge colour; rows 1 and h-2 mirror each other.
                const double t = 11.0 / 12.0;
                const QColor nearEdge(qRound(face.centre.red() + (face.edge.red() - face.centre.red()) * t),
                                      qRound(face.centre.green() + (face.edge.green() - face.centre.green()) * t),
                                      qRound(face.centre.blue() + (face.edge.blue() - face.centre.blue()) * t));
                EXPECT_TRUE(near(image.pixel(2, 1), nearEdge)) << where;
                EXPECT_EQ(image.pixel(2, 1), image.pixel(2, h - 2)) << where;
            } else {
                EXPECT_TRUE(near(image.pixel(1, 1), face.edge, 12)) << where;
                EXPECT_TRUE(near(image.pixel(w - 2, h - 2), face.centre, 12)) << where;
            }

            const Pixels caption = pixelsOf(image, face.caption);
            EXPECT_GT(caption.size(), 20u) << where;
            if (face.shadow == face.caption || state == State::Disabled) {
                continue; // shadow indistinguishable from caption or fill
            }
            const Pixels shadow = pixelsOf(image, face.shadow);
            if (face.shift == 0 && face.shadow != face.edge && face.shadow != face.centre) {
                EXPECT_TRUE(shadow.empty()) << where << ": shadow visible with shift 0";
                continue;
            }
            if (face.shift == 0) {
                continue;
            }
            EXPECT_FALSE(shadow.empty()) << where;
            for (const auto& [x, y] : shadow) {
                EXPECT_TRUE(caption.count({x - face.shift, y - face.shift}) == 1)
                    << where << ": shadow pixel " << x << "," << y << " is not the caption moved by " << face.shift;
            }
        }
    }
}

TEST_F(GradientButtonTest, StandardPressedShadowLiesOnePixelLeftAndUp) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    bringTo(button, State::Pressed);
    const Face face = button.displayedFace();
    EXPECT_EQ(face.shift, -1);
    const QImage image = button.grab().toImage();
    const Pixels caption = pixelsOf(image, face.caption);
    const Pixels shadow = pixelsOf(image, face.shadow);
    ASSERT_FALSE(shadow.empty());
    // The top-left-most shadow pixels sit above and left of the caption's.
    EXPECT_EQ(shadow.begin()->first, caption.begin()->first - 1);
    int captionTop = image.height();
    int shadowTop = image.height();
    for (const auto& p : caption) {
        captionTop = std::min(captionTop, p.second);
    }
    for (const auto& p : shadow) {
        shadowTop = std::min(shadowTop, p.second);
    }
    EXPECT_EQ(shadowTop, captionTop - 1);
}

TEST_F(GradientButtonTest, RoundedCornersShowTheOuterColour) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    const QColor outer(0x12, 0x34, 0x56);
    button.setRoundedCorners(QSize(10, 10), outer);
    const QImage image = button.grab().toImage();
    const int w = image.width();
    const int h = image.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, 0)}) {
        EXPECT_TRUE(near(image.pixel(corner), outer, 0)) << corner.x() << "," << corner.y();
    }
    const QColor border = button.displayedFace().border;
    EXPECT_TRUE(near(image.pixel(w / 2, 0), border, 0));
    EXPECT_TRUE(near(image.pixel(0, h / 2), border, 0));
    EXPECT_TRUE(near(image.pixel(w / 2, h - 1), border, 0));
    EXPECT_TRUE(near(image.pixel(2, h / 2), button.displayedFace().centre, 3));
}

TEST_F(GradientButtonTest, MouseClickRunsOnceWithTheValue) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    QSignalSpy clicks(&button, &GradientButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, kInside);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("value"));
    EXPECT_TRUE(button.hasFocus());

    // Released away from the button: no click. Right and middle buttons never click.
    QTest::mousePress(&button, Qt::LeftButton, {}, kInside);
    QTest::mouseMove(&button, QPoint(-20, -20));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    QTest::mouseClick(&button, Qt::RightButton, {}, kInside);
    QTest::mouseClick(&button, Qt::MiddleButton, {}, kInside);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GradientButtonTest, RightPressFocusesAndSpaceReleaseClicksOnce) {
    GradientButton& button = makeButton(GradientButton::closeLook());
    QSignalSpy clicks(&button, &GradientButton::clicked);
    EXPECT_FALSE(button.hasFocus());
    QTest::mouseClick(&button, Qt::RightButton, {}, kInside);
    ASSERT_TRUE(button.hasFocus());
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_EQ(button.state(), State::Pressed);
    // Auto-repeated presses while held change nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&button, &repeat);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_NE(button.state(), State::Pressed);
    // A stray release without a press is not a click.
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GradientButtonTest, BlendReachesTheTargetFaceAndTheTimerStops) {
    GradientButton& button = makeButton(GradientButton::standardLook(), GradientButton::kDefaultBlendSteps);
    EXPECT_FALSE(button.isBlending()) << "a button at rest runs no timer";
    QTest::mouseMove(&button, kInside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.state() == State::Over; }));
    EXPECT_TRUE(button.isBlending());
    EXPECT_NE(button.displayedFace(), button.look().over);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button.isBlending(); }, 2000));
    EXPECT_EQ(button.displayedFace(), button.look().over);
    QTest::qWait(3 * GradientButton::kBlendIntervalMs);
    EXPECT_FALSE(button.isBlending());
}

// Space, Enter and the keypad's Enter work alike: the press shows the pressed face, the release clicks once; an
// auto-repeated press adds nothing, and a release of another key than the one held clicks nothing.
TEST_F(GradientButtonTest, SpaceAndEnterClickOnceOnRelease) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    QSignalSpy clicks(&button, &GradientButton::clicked);
    button.setFocus(Qt::TabFocusReason);
    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        QTest::keyPress(&button, key);
        EXPECT_EQ(button.state(), State::Pressed);
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, {}, true);
        QApplication::sendEvent(&button, &repeat);
        QTest::keyRelease(&button, key == Qt::Key_Space ? Qt::Key_Return : Qt::Key_Space);
        EXPECT_EQ(clicks.count(), expected);
        QTest::keyRelease(&button, key);
        EXPECT_EQ(clicks.count(), ++expected);
        EXPECT_NE(button.state(), State::Pressed);
        EXPECT_TRUE(button.lastClickByKeyboard());
        QTest::keyRelease(&button, key); // a stray release
        EXPECT_EQ(clicks.count(), expected);
    }
    QTest::mouseClick(&button, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(clicks.count(), ++expected);
    EXPECT_FALSE(button.lastClickByKeyboard());
}

// The dotted rectangle: every other pixel of an outline three pixels inside the edge, in the caption colour.
struct MarkCheck {
    Pixels stray;  // pixels where the marked image differs from the plain one that are not dots of the mark
    int dots = 0;  // places of the mark's dots
    int drawn = 0; // of those, the ones in the caption colour
};
MarkCheck compareMark(const QImage& plain, const QImage& marked, const QColor& caption) {
    const QRect mark = QRect(QPoint(0, 0), kGeometry.size()).adjusted(3, 3, -3, -3);
    MarkCheck check;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const bool onOutline = (x == mark.left() || x == mark.right()) && y >= mark.top() && y <= mark.bottom();
            const bool onRow = (y == mark.top() || y == mark.bottom()) && x >= mark.left() && x <= mark.right();
            const bool dot = (onOutline || onRow) && (x + y) % 2 == 0;
            check.dots += dot ? 1 : 0;
            if (dot && (marked.pixel(x, y) & 0xFFFFFF) == (caption.rgb() & 0xFFFFFF)) {
                ++check.drawn;
            }
            if (plain.pixel(x, y) != marked.pixel(x, y) && !dot) {
                check.stray.emplace(x, y);
            }
        }
    }
    return check;
}

// Focus from Tab shows the dotted mark and nothing else; focus from a mouse press paints exactly what the button
// painted before it took focus.
TEST_F(GradientButtonTest, FocusMarkShowsForKeyboardFocusOnly) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    m_host.setFocus(Qt::OtherFocusReason);
    const QImage plain = button.grab().toImage();

    QTest::keyClick(&m_host, Qt::Key_Tab);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_TRUE(button.showsFocusMark());
    const MarkCheck check = compareMark(plain, button.grab().toImage(), button.look().normal.caption);
    EXPECT_TRUE(check.stray.empty()) << check.stray.size() << " pixels changed outside the mark";
    EXPECT_EQ(check.drawn, check.dots) << "every other pixel of the outline";
    EXPECT_EQ(check.dots, 81);

    // A press with the mouse takes the mark away, also from a button that already had the focus.
    QTest::mouseClick(&button, Qt::LeftButton, {}, kInside);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_FALSE(button.showsFocusMark());
    const QImage clicked = button.grab().toImage();
    m_host.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(button.state(), State::Over);
    EXPECT_EQ(clicked, button.grab().toImage()) << "a click's focus paints nothing";
    // Clicked first, without a keyboard focus before.
    QTest::mouseClick(&button, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(clicked, button.grab().toImage());

    struct Case {
        Qt::FocusReason reason;
        bool marked;
    };
    for (const Case c :
         {Case{Qt::TabFocusReason, true}, Case{Qt::BacktabFocusReason, true}, Case{Qt::ShortcutFocusReason, true},
          Case{Qt::MouseFocusReason, false}, Case{Qt::OtherFocusReason, false}}) {
        SCOPED_TRACE(c.reason);
        m_host.setFocus(Qt::OtherFocusReason);
        button.setFocus(c.reason);
        EXPECT_EQ(button.showsFocusMark(), c.marked);
    }
}

// A shortcut clicks the button from anywhere in its window while the button is shown; a text field that has the
// focus keeps the keys (Backspace edits it), a read-only one does not.
TEST_F(GradientButtonTest, ShortcutClicksUnlessTypingOrHidden) {
    GradientButton& button = makeButton(GradientButton::standardLook());
    button.addShortcut(QKeySequence(Qt::Key_Escape));
    button.addShortcut(QKeySequence(Qt::Key_Backspace));
    QLineEdit field(QStringLiteral("abc"), &m_host);
    field.setGeometry(100, 50, 80, 20);
    field.show();
    QSignalSpy clicks(&button, &GradientButton::clicked);

    m_host.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&m_host, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button.lastClickByKeyboard());
    QTest::keyClick(&m_host, Qt::Key_Backspace);
    EXPECT_EQ(clicks.count(), 2);

    field.setFocus(Qt::MouseFocusReason);
    field.end(false);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        QTest::keyClick(&field, key);
    }
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));

    field.setReadOnly(true);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 3);

    button.hide();
    m_host.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&m_host, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 3);
}

} // namespace
