#include "gui_helpers.h"
#include "gui_support.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/secondary_window.h"
#include "ui/widgets/title_strip.h"
#include "windows/cables_window.h"
#include "windows/links_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace phonarix;
using test::focusedName;
using test::pressKey;
using test::rgb;
using test::stripRow;
using test::tabCycle;
using test::whileOpen;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

class SecondaryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner.setWindowIcon(QIcon(QPixmap(16, 16)));
        m_owner.setGeometry(50, 50, 400, 300);
        m_ownerButton = new ui::GradientButton(&m_owner, QRect(10, 200, 70, 25), QStringLiteral("B"), QFont());
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
        m_window = new ui::SecondaryWindow(&m_owner,
                                           {QSize(213, 126), kSilver, ui::SecondaryWindow::twoStripBand(0, 215), 173});
        m_window->move(300, 300);
    }

    void clickOwnerButton() {
        QTest::mouseClick(m_owner.windowHandle(), Qt::LeftButton, {}, m_ownerButton->geometry().center());
        QTest::qWait(20);
    }

    QWidget m_owner;
    ui::GradientButton* m_ownerButton = nullptr;
    ui::SecondaryWindow* m_window = nullptr; // owned by m_owner
};

TEST_F(SecondaryWindowTest, FrameIsAFixedFramelessOwnedToolWindowCreatedHidden) {
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(m_window->isWindow());
    EXPECT_EQ(m_window->parentWidget(), &m_owner);
    EXPECT_TRUE(m_window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m_window->windowType(), Qt::Tool);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(m_window->windowIcon().cacheKey(), m_owner.windowIcon().cacheKey());
    EXPECT_EQ(m_window->minimumSize(), QSize(213, 126));
    EXPECT_EQ(m_window->maximumSize(), QSize(213, 126));

    ui::GradientButton& close = m_window->closeButton();
    EXPECT_EQ(close.geometry(), QRect(173, 0, 35, 15));
    EXPECT_EQ(close.caption(), QStringLiteral("X"));
    EXPECT_EQ(close.toolTip(), QStringLiteral("Закрыть"));
    EXPECT_EQ(close.look().normal, ui::GradientButton::closeLook().normal);
    EXPECT_TRUE(close.font().bold());
    EXPECT_TRUE(close.font().italic());
    ASSERT_EQ(m_window->strips().size(), 2u);
    EXPECT_EQ(m_window->strips()[0]->geometry(), QRect(0, 0, 215, 15));
    EXPECT_EQ(m_window->strips()[1]->geometry(), QRect(0, 15, 215, 15));
}

TEST_F(SecondaryWindowTest, StripsFollowTheRowRuleAndTheOverhangIsClipped) {
    whileOpen(*m_window, [&] {
        const QImage image = m_window->grab().toImage();
        ASSERT_EQ(image.size(), QSize(213, 126));
        for (int r = 0; r < 15; ++r) {
            SCOPED_TRACE(r);
            for (int x : {0, 100, 212}) {
                EXPECT_EQ(rgb(image, x, r), stripRow(kSilver, Qt::black, r, 15));
                EXPECT_EQ(rgb(image, x, 15 + r), stripRow(Qt::black, kSilver, r, 15));
            }
        }
        EXPECT_EQ(rgb(image, 50, 14), qRgb(0x0D, 0x0D, 0x0D) & 0xFFFFFF); // one step short of black
        EXPECT_EQ(rgb(image, 100, 60), rgb(kSilver));                     // the window's background
    });
}

TEST_F(SecondaryWindowTest, OpenIsModalAndReturnsOnlyAfterTheCloseButton) {
    QSignalSpy ownerClicks(m_ownerButton, &ui::GradientButton::clicked);
    bool checked = false;
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_TRUE(m_window->isOpen());
        EXPECT_EQ(QApplication::activeModalWidget(), m_window);
        // The owner takes no input while the window is open (clicks go through the window system, where
        // modality applies).
        clickOwnerButton();
        QTest::qWait(50);
        EXPECT_EQ(ownerClicks.count(), 0);

        QTest::mouseClick(&m_window->closeButton(), Qt::LeftButton);
        // The close request is posted: the click itself leaves the window up.
        EXPECT_TRUE(m_window->isVisible());
        checked = true;
        QTest::qWait(50);
        EXPECT_FALSE(m_window->isVisible());
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->isOpen());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    clickOwnerButton();
    EXPECT_EQ(ownerClicks.count(), 1);
}

// Esc presses the close button of every secondary window, whichever control has the focus; Tab goes through the
// window's own controls and reaches the close button last.
TEST_F(SecondaryWindowTest, EscClosesAndTabReachesTheCloseButtonLast) {
    struct Case {
        const char* name;
        ui::SecondaryWindow* window;
        QStringList cycle; // from the control focused on opening
    };
    const QString table = QStringLiteral("phonarix::ui::TableView");
    const Case cases[] = {
        {"frame", m_window, {QStringLiteral("X"), QStringLiteral("X")}},
        {"Cables",
         new windows::CablesWindow(&m_owner),
         {QStringLiteral("USB"), QStringLiteral("X"), QStringLiteral("COM"), QStringLiteral("USB")}},
        {"Links",
         new windows::LinksWindow(&m_owner),
         {QStringLiteral("QLineEdit"), QStringLiteral("->"), QStringLiteral("X"), table, QStringLiteral("QLineEdit")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy closes(&c.window->closeButton(), &ui::GradientButton::clicked);
        bool checked = false;
        whileOpen(*c.window, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
            EXPECT_EQ(tabCycle(*c.window, static_cast<int>(c.cycle.size()) - 1), c.cycle);
            pressKey(*c.window, Qt::Key_Escape);
            EXPECT_EQ(closes.count(), 1);
            checked = test::waitUntil([&] { return !c.window->isVisible(); });
        });
        EXPECT_TRUE(checked);
        EXPECT_FALSE(c.window->isOpen());
    }
}

// A window opened from the keyboard shows its focused control's mark, and the mark goes with the window; opened
// with the mouse, it shows none. One opening per test: after a window closed without any input, the window
// manager does not always give the activation back to its owner (about once in fifteen loaded runs), and focus
// events come only inside the active window.
class OpenedWithFocusReason : public SecondaryWindowTest, public ::testing::WithParamInterface<Qt::FocusReason> {};

TEST_P(OpenedWithFocusReason, ShowsTheMarkOnlyFromTheKeyboard) {
    const Qt::FocusReason reason = GetParam();
    auto* cables = new windows::CablesWindow(&m_owner);
    ui::GradientButton* comButton = nullptr;
    for (ui::GradientButton* button : cables->findChildren<ui::GradientButton*>()) {
        comButton = button->caption() == QStringLiteral("COM") ? button : comButton;
    }
    ASSERT_NE(comButton, nullptr);
    ui::GradientButton& com = *comButton;
    ASSERT_TRUE(test::activate(m_owner));
    m_ownerButton->clearFocus();
    m_ownerButton->setFocus(reason);
    ASSERT_TRUE(test::waitUntil([&] { return m_ownerButton->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    ASSERT_EQ(m_ownerButton->showsFocusMark(), reason == Qt::TabFocusReason);
    bool checked = false;
    whileOpen(*cables, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(cables));
        EXPECT_TRUE(test::waitUntil([&] { return com.hasFocus(); }));
        if (reason == Qt::TabFocusReason) {
            EXPECT_TRUE(test::waitUntil([&] { return com.showsFocusMark(); }));
        } else {
            EXPECT_FALSE(com.showsFocusMark());
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(com.showsFocusMark()); // a hidden button forgets its mark
}

INSTANTIATE_TEST_SUITE_P(SecondaryWindow, OpenedWithFocusReason,
                         ::testing::Values(Qt::MouseFocusReason, Qt::TabFocusReason),
                         [](const ::testing::TestParamInfo<Qt::FocusReason>& opening) {
                             return std::string(opening.param == Qt::TabFocusReason ? "Keyboard" : "Mouse");
                         });

TEST_F(SecondaryWindowTest, SystemCloseHidesThroughAPostedRequestAndKeepsTheWindow) {
    QPointer<ui::SecondaryWindow> alive(m_window);
    whileOpen(*m_window, [&] {
        EXPECT_FALSE(m_window->close()); // refused for now...
        EXPECT_TRUE(m_window->isVisible());
        QTest::qWait(20); // ...and carried out from the queue
        EXPECT_FALSE(m_window->isVisible());
    });
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_TRUE(alive);
}

TEST_F(SecondaryWindowTest, IntegerZeroHidesInsteadOfShowing) {
    m_window->open(0);
    EXPECT_FALSE(m_window->isVisible());

    // While open, a 0 closes it; a text "0" is not the integer 0 and opens as usual.
    bool reached = false;
    QTimer::singleShot(0, m_window, [&] {
        reached = m_window->isVisible();
        m_window->open(QVariant(0));
    });
    m_window->open(QStringLiteral("0"));
    EXPECT_TRUE(reached);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(SecondaryWindowTest, PositionSurvivesReopening) {
    whileOpen(*m_window, [&] {
        EXPECT_EQ(m_window->pos(), QPoint(300, 300));
        m_window->move(420, 333);
        QTest::qWait(20);
    });
    whileOpen(*m_window, [&] { EXPECT_EQ(m_window->pos(), QPoint(420, 333)); });
}

TEST_F(SecondaryWindowTest, InitWithAMissingOrBrokenCursorFileKeepsTheArrow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui::AnimatedCursor missing;
    EXPECT_FALSE(missing.loadFile(dir.filePath(QStringLiteral("mcr.dat"))));
    m_window->init(missing.animation());
    EXPECT_EQ(m_window->cursor().shape(), Qt::ArrowCursor);

    ui::AnimatedCursor broken;
    EXPECT_FALSE(broken.loadData("RIFF\x10\0\0\0ACONnot really"));
    m_window->init(broken.animation());
    EXPECT_EQ(m_window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SecondaryWindowTest, InitWithAnAnimatedCursorShowsIt) {
    ui::AnimatedCursor loaded;
    ASSERT_TRUE(loaded.loadFile(QStringLiteral(PHONARIX_CORPUS_DIR "/ani/wxwidgets-hourglass.ani")));
    m_window->init(loaded.animation());
    EXPECT_EQ(m_window->cursor().shape(), Qt::BitmapCursor);
}

} // namespace
