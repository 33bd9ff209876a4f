#include "gui_helpers.h"
#include "gui_support.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/title_strip.h"
#include "windows/about_window.h"
#include "windows/author_line.h"
#include "windows/sites_panel.h"
#include "windows/title_view.h"
#include "windows/web_addresses.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace phonarix;
using windows::AboutWindow;
using windows_test::rgb;
using windows_test::stripRow;
using windows_test::whileOpen;

namespace {

const QString kHttps = QStringLiteral("https");
const QString kPanelTip = QStringLiteral("Наиболее популярные русскоязычные сайты");

// The picture needs OpenGL. Where the display has none, the test says so; under CI that is a setup fault.
#define REQUIRE_OPENGL(window)                                                                                         \
    do {                                                                                                               \
        if ((window).title() == nullptr) {                                                                             \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                FAIL() << "no OpenGL on this display (Mesa's software renderer is enough)";                            \
            GTEST_SKIP() << "no OpenGL on this display";                                                               \
        }                                                                                                              \
    } while (false)

// Lit blue: blue clearly above the ambient floor, red and green dark.
int litBluePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > 80 && qRed(p) < 40 && qGreen(p) < 40)
                ++count;
        }
    return count;
}

// The leftmost column that has a blue text pixel, if any.
std::optional<int> leftmostBlue(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qBlue(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) < 64)
                return x;
    return std::nullopt;
}

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner.setGeometry(20, 20, 300, 200);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
        m_window = new AboutWindow(&m_owner);
    }
    // Only after REQUIRE_OPENGL(*m_window).
    windows::TitleView& title() { return *m_window->title(); }
    windows::AuthorLine& author() { return m_window->authorLine(); }
    windows::SiteLabel& label(int row) { return *m_window->sitesPanel().labels().at(std::size_t(row)); }
    // Waits until the author text has taken another step.
    bool authorMoves() {
        const int from = author().step();
        return waitUntil([&] { return author().step() != from; });
    }
    // Waits until the frame timer has advanced the angles a few times.
    bool framesPass(int frames) {
        const int from = title().turn();
        return waitUntil([&] { return (title().turn() - from + 362) % 362 >= 2 * frames; });
    }

    UrlCatcher m_opened{kHttps};
    QWidget m_owner;
    AboutWindow* m_window = nullptr; // owned by m_owner
};

TEST_F(AboutWindowTest, GeometryOfTheWindowAndItsParts) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(m_window->pos(), QPoint(screen.width() / 2 - 200, screen.height() / 2 - 198));
    EXPECT_EQ(m_window->size(), QSize(400, 396));
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_EQ(m_window->strips().size(), 1u);
    EXPECT_EQ(m_window->strips()[0]->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(m_window->closeButton().geometry(), QRect(360, 0, 35, 15));
    EXPECT_EQ(m_window->closeButton().caption(), QStringLiteral("X"));
    EXPECT_EQ(m_window->sitesPanel().geometry(), QRect(85, 260, 221, 108));
    EXPECT_EQ(author().geometry(), QRect(-5, 375, 405, 20));
    EXPECT_EQ(author().toolTip(), QStringLiteral("Перейти на сайт программы"));
    EXPECT_EQ(m_window->sitesPanel().toolTip(), kPanelTip);

    whileOpen(*m_window, [&] {
        const QImage image = m_window->grab().toImage();
        for (int r = 0; r < 30; ++r)
            for (int x : {0, 200, 350})
                EXPECT_EQ(rgb(image, x, r), stripRow(QColor(0xA8, 0xA8, 0xA8), Qt::black, r, 30))
                    << "row " << r << " x " << x;
        for (const QPoint p : {QPoint(5, 100), QPoint(395, 300), QPoint(2, 370), QPoint(90, 350)})
            EXPECT_EQ(rgb(image, p.x(), p.y()), 0u) << p.x() << "," << p.y();
    });
}

// Qt puts a whole window tree on screen through OpenGL once it holds an OpenGL widget. The About window is built
// at start-up under the main window, which must stay a plain raster window; only the About window itself, once
// opened, goes through OpenGL.
TEST(AboutWindowStartUp, OwnerStaysARasterWindow) {
    QWidget owner;
    owner.setGeometry(20, 20, 300, 200);
    auto* window = new AboutWindow(&owner);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_EQ(owner.windowHandle()->surfaceType(), QSurface::RasterSurface);
    REQUIRE_OPENGL(*window);
    whileOpen(*window, [&] {
        EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::OpenGLSurface);
        EXPECT_GT(litBluePixels(window->title()->grabFramebuffer()), 500);
    });
    EXPECT_EQ(owner.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

// The picture sits at (80, 30), 235 x 235; the panel made before it still lies over its lowest five rows.
TEST_F(AboutWindowTest, PictureLiesUnderThePanel) {
    REQUIRE_OPENGL(*m_window);
    EXPECT_EQ(title().geometry(), QRect(80, 30, 235, 235));
    EXPECT_EQ(title().geometry().intersected(m_window->sitesPanel().geometry()).height(), 5);
    EXPECT_EQ(m_window->childAt(QPoint(90, 262)), &m_window->sitesPanel());
    EXPECT_EQ(m_window->childAt(QPoint(90, 259)), &title());
}

TEST_F(AboutWindowTest, SiteLabelsSitInTheirRowsInBlueComicBold) {
    const auto& labels = m_window->sitesPanel().labels();
    ASSERT_EQ(labels.size(), 4u);
    const std::array<QPoint, 4> corners{QPoint(50, 0), QPoint(50, 25), QPoint(50, 50), QPoint(50, 75)};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        windows::SiteLabel& l = *labels[i];
        EXPECT_EQ(l.pos(), corners[i]);
        EXPECT_EQ(l.text(), QString::fromUtf8(windows::web::kPopularSites[i].caption));
        EXPECT_EQ(l.address(), QUrl(QString::fromUtf8(windows::web::kPopularSites[i].address)));
        EXPECT_EQ(l.font().family(), QStringLiteral("Comic Sans MS"));
        EXPECT_TRUE(l.font().bold());
        EXPECT_EQ(l.textColour(), QColor(0x00, 0x00, 0xFF));
        EXPECT_EQ(l.size(), l.sizeHint()); // as wide as its caption
    }
    EXPECT_TRUE(labels[2]->toolTip().isEmpty());
    EXPECT_EQ(labels[3]->toolTip(), QStringLiteral("Русский клуб любителей Sony Ericsson"));
}

TEST_F(AboutWindowTest, ALongCaptionWidensItsLabelOnly) {
    auto sites = windows::web::kPopularSites;
    sites[1].caption = "a-very-long-caption-for-a-site.example";
    QWidget host;
    windows::SitesPanel panel(&host, sites);
    windows::SitesPanel usual(&host);
    EXPECT_GT(panel.labels()[1]->width(), usual.labels()[1]->width());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(panel.labels()[i]->geometry().topLeft(), usual.labels()[i]->geometry().topLeft()) << i;
    EXPECT_EQ(panel.labels()[2]->geometry(), usual.labels()[2]->geometry());
}

TEST_F(AboutWindowTest, PictureShowsLitBlueLettersOnBlackThatMove) {
    REQUIRE_OPENGL(*m_window);
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(title().hasPicture()) << "no fixed-function OpenGL";
        // From here no event is handled, so frames come only from advance().
        const QImage first = title().grabFramebuffer();
        ASSERT_EQ(first.size(), QSize(235, 235));
        EXPECT_GT(litBluePixels(first), 500);
        for (const QPoint corner : {QPoint(0, 0), QPoint(234, 0), QPoint(0, 234), QPoint(234, 234)})
            EXPECT_EQ(rgb(first, corner.x(), corner.y()), 0u);
        // Nothing but black and shades of blue.
        for (int y = 0; y < first.height(); y += 3)
            for (int x = 0; x < first.width(); x += 3)
                ASSERT_LE(qRed(first.pixel(x, y)) + qGreen(first.pixel(x, y)), 2) << x << "," << y;

        for (int i = 0; i < 10; ++i)
            title().advance();
        const QImage later = title().grabFramebuffer();
        EXPECT_GT(litBluePixels(later), 500);
        EXPECT_NE(later, first);
        // A repaint without a tick draws the same frame again.
        EXPECT_EQ(title().grabFramebuffer(), later);
    });
}

// n goes 1, 2, ..., 360, 0; m goes 2, 4, ..., 360, 0.
TEST_F(AboutWindowTest, AnglesAdvanceBeforeUseAndWrapPastTheirBound) {
    REQUIRE_OPENGL(*m_window);
    windows::TitleView& view = title();
    struct Step {
        int ticks, spin, turn;
    };
    int done = 0;
    for (const Step s : {Step{1, 1, 2}, Step{179, 180, 360}, Step{1, 181, 0}, Step{1, 182, 2}, Step{178, 360, 358},
                         Step{1, 0, 360}, Step{1, 1, 0}}) {
        for (int i = 0; i < s.ticks; ++i)
            view.advance();
        done += s.ticks;
        EXPECT_EQ(view.spin(), s.spin) << "after " << done;
        EXPECT_EQ(view.turn(), s.turn) << "after " << done;
    }
}

TEST_F(AboutWindowTest, ClosingAndReopeningContinuesTheAnimation) {
    REQUIRE_OPENGL(*m_window);
    for (int i = 0; i < 100; ++i)
        title().advance();
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(m_window->animating());
        EXPECT_TRUE(framesPass(3));
        EXPECT_GE(title().spin(), 103);
    });
    const int spin = title().spin();
    const int turn = title().turn();
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(framesPass(2));
        EXPECT_GT(title().spin(), spin);
        EXPECT_LT(title().spin(), spin + 60); // not started over from 0
        EXPECT_EQ((title().turn() - turn + 362) % 362, 2 * (title().spin() - spin));
    });
}

TEST_F(AboutWindowTest, NothingRunsOnceClosedByTheButtonOrTheSystem) {
    REQUIRE_OPENGL(*m_window);
    enum class How { CloseButton, SystemClose };
    for (const How how : {How::CloseButton, How::SystemClose}) {
        SCOPED_TRACE(how == How::CloseButton ? "close button" : "system close");
        whileOpen(*m_window, [&] {
            EXPECT_TRUE(m_window->animating());
            EXPECT_TRUE(authorMoves());
            if (how == How::CloseButton)
                QTest::mouseClick(&m_window->closeButton(), Qt::LeftButton);
            else
                m_window->close();
            EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); }));
        });
        EXPECT_FALSE(m_window->animating());
        const int spin = title().spin();
        const int step = author().step();
        QTest::qWait(3 * windows::AuthorLine::kStepMs);
        EXPECT_EQ(title().spin(), spin);
        EXPECT_EQ(author().step(), step);
    }
}

// The geometry is built once per widget; the close button gives the lists back and the next opening uploads them
// again from the kept geometry, while other closes keep them.
TEST_F(AboutWindowTest, GlyphsAreBuiltOnceAndUploadedAgainAfterTheCloseButton) {
    REQUIRE_OPENGL(*m_window);
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(framesPass(1));
        QTest::mouseClick(&m_window->closeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(title().geometryBuilds(), 1);
    EXPECT_EQ(title().listUploads(), 1);
    whileOpen(*m_window, [&] { EXPECT_TRUE(framesPass(1)); }); // closed by the system this time
    EXPECT_EQ(title().listUploads(), 2);
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(framesPass(1));
        EXPECT_GT(litBluePixels(title().grabFramebuffer()), 500);
    });
    EXPECT_EQ(title().geometryBuilds(), 1);
    EXPECT_EQ(title().listUploads(), 2);
}

// Some window managers never activate a new window: showing it must be enough.
TEST_F(AboutWindowTest, ShowingWithoutActivationStillAnimates) {
    REQUIRE_OPENGL(*m_window);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    whileOpen(*m_window, [&] {
        EXPECT_TRUE(m_window->animating());
        EXPECT_TRUE(framesPass(2));
        EXPECT_TRUE(authorMoves());
    });
}

TEST_F(AboutWindowTest, AuthorStepFollowsTheClockWhileHiddenAndWhileOpen) {
    struct Case {
        qint64 elapsedMs;
        int step;
    };
    for (const Case c : {Case{0, 0}, Case{69, 0}, Case{70, 1}, Case{139, 1}, Case{165 * 70, 165},
                         Case{166 * 70 - 1, 165}, Case{166 * 70, 0}, Case{166 * 70 * 1000 + 71, 1}})
        EXPECT_EQ(windows::AuthorLine::stepAfter(c.elapsedMs), c.step) << c.elapsedMs;

    // A window that has been hidden for a while shows the text where the running clock puts it.
    QElapsedTimer sinceMade;
    sinceMade.start();
    auto* window = new AboutWindow(&m_owner);
    QTest::qWait(1000);
    whileOpen(*window, [&] {
        for (int i = 0; i < 2; ++i, QTest::qWait(300))
            EXPECT_NEAR(window->authorLine().step(), sinceMade.elapsed() / windows::AuthorLine::kStepMs, 2);
    });
}

TEST_F(AboutWindowTest, AuthorTextStartsAtThreeTimesTheStepLessNinety) {
    struct Case {
        int step, x;
    };
    for (const Case c : {Case{0, -90}, Case{1, -87}, Case{30, 0}, Case{31, 3}, Case{165, 405}})
        EXPECT_EQ(windows::AuthorLine::textX(c.step), c.x) << c.step;

    whileOpen(*m_window, [&] {
        // grab() paints without running the event loop, so the clock cannot step in between.
        author().setStep(30);
        const std::optional<int> at30 = leftmostBlue(author().grab().toImage());
        author().setStep(31);
        const std::optional<int> at31 = leftmostBlue(author().grab().toImage());
        ASSERT_TRUE(at30 && at31);
        EXPECT_LE(*at30, 4); // the "А" starts at the left edge, give or take its side bearing
        EXPECT_EQ(*at31, *at30 + 3);
        author().setStep(165);
        EXPECT_FALSE(leftmostBlue(author().grab().toImage())); // past the right end
    });
}

TEST_F(AboutWindowTest, LabelsTurnDarkRedUnderThePointer) {
    whileOpen(*m_window, [&] {
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            QTest::mouseMove(&label(row), QPoint(5, label(row).height() / 2));
            EXPECT_TRUE(waitUntil([&] { return label(row).textColour() == QColor(0x80, 0x00, 0x00); }));
            QTest::mouseMove(&m_window->sitesPanel(), QPoint(5, 5));
            EXPECT_TRUE(waitUntil([&] { return label(row).textColour() == QColor(0x00, 0x00, 0xFF); }));
        }
    });
}

TEST_F(AboutWindowTest, PanelTooltipShowsOutsideTheLabelsButNotOverLabelThree) {
    whileOpen(*m_window, [&] {
        const auto askForTip = [](QWidget& widget, QPoint pos) {
            QHelpEvent event(QEvent::ToolTip, pos, widget.mapToGlobal(pos));
            QApplication::sendEvent(&widget, &event); // unanswered, it travels up to the parent
        };
        QToolTip::hideText();
        ASSERT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
        askForTip(label(2), QPoint(5, 5));
        QTest::qWait(50);
        EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();

        askForTip(m_window->sitesPanel(), QPoint(10, 100));
        EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text(), kPanelTip);

        askForTip(label(0), QPoint(5, 5));
        EXPECT_TRUE(
            waitUntil([] { return QToolTip::text() == QString::fromUtf8(windows::web::kPopularSites[0].toolTip); }));

        // Over label three, even a tooltip that is already up goes away.
        askForTip(label(2), QPoint(5, 5));
        EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
        QToolTip::hideText();
    });
}

TEST_F(AboutWindowTest, ClicksOpenTheirAddresses) {
    const QUrl home(QString::fromLatin1(windows::web::kHomePage));
    struct Case {
        const char* what;
        std::function<QWidget&()> target;
        Qt::MouseButton button;
        bool releaseOnly;
        std::optional<QUrl> opens;
    };
    const auto site = [](int row) { return QUrl(QString::fromUtf8(windows::web::kPopularSites[row].address)); };
    const std::vector<Case> cases{
        {"site 1, left", [&]() -> QWidget& { return label(0); }, Qt::LeftButton, false, site(0)},
        {"site 2, left", [&]() -> QWidget& { return label(1); }, Qt::LeftButton, false, site(1)},
        {"site 3, left", [&]() -> QWidget& { return label(2); }, Qt::LeftButton, false, site(2)},
        {"site 4, left", [&]() -> QWidget& { return label(3); }, Qt::LeftButton, false, site(3)},
        {"site 1, right", [&]() -> QWidget& { return label(0); }, Qt::RightButton, false, std::nullopt},
        {"site 4, middle", [&]() -> QWidget& { return label(3); }, Qt::MiddleButton, false, std::nullopt},
        {"author, left", [&]() -> QWidget& { return author(); }, Qt::LeftButton, false, home},
        {"author, right", [&]() -> QWidget& { return author(); }, Qt::RightButton, false, home},
        {"author, middle", [&]() -> QWidget& { return author(); }, Qt::MiddleButton, false, home},
        {"author, right release only", [&]() -> QWidget& { return author(); }, Qt::RightButton, true, home},
        {"panel outside the labels", [&]() -> QWidget& { return m_window->sitesPanel(); }, Qt::LeftButton, false,
         std::nullopt},
    };
    whileOpen(*m_window, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_opened.opened.clear();
            QWidget& target = c.target();
            const QPoint at = &target == &m_window->sitesPanel() ? QPoint(10, 100) : QPoint(20, target.height() / 2);
            if (c.releaseOnly)
                QTest::mouseRelease(&target, c.button, {}, at);
            else
                QTest::mouseClick(&target, c.button, {}, at);
            if (c.opens)
                EXPECT_EQ(m_opened.opened, QList<QUrl>{*c.opens});
            else
                EXPECT_TRUE(m_opened.opened.isEmpty());
        }
    });
}

} // namespace
