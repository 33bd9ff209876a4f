#include "author_clock.h"
#include "gui_helpers.h"
#include "gui_support.h"
#include "ui/services/fonts.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/title_strip.h"
#include "windows/about_window.h"
#include "windows/author_line.h"
#include "windows/glyph_mesh.h"
#include "windows/sites_panel.h"
#include "windows/title_view.h"
#include "windows/web_addresses.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMatrix4x4>
#include <QOpenGLWindow>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <set>

using phonarix::test::UrlCatcher;
using phonarix::test::waitUntil;

using namespace phonarix;
using test::AuthorClock;
using test::rgb;
using test::stripRow;
using test::whileOpen;
using windows::AboutWindow;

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
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > 80 && qRed(p) < 40 && qGreen(p) < 40) {
                ++count;
            }
        }
    }
    return count;
}

// The leftmost column that has a blue text pixel, if any.
std::optional<int> leftmostBlue(const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qBlue(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) < 64) {
                return x;
            }
        }
    }
    return std::nullopt;
}

// The title's pixels: blue without red or green, above the floor the light model's ambient gives every face.
struct TitlePixels {
    QRect box;
    std::set<int> shades; // of blue
};

TitlePixels titlePixels(const QImage& image) {
    TitlePixels found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) >= 20 && qRed(p) <= 2 && qGreen(p) <= 2) {
                found.box |= QRect(x, y, 1, 1);
                found.shades.insert(qBlue(p));
            }
        }
    }
    return found;
}

// The picture's projection and model-view at the angles n and m: a 30-degree perspective, the camera 8 units
// back, the whole tumbled by n about (1, 1, 1) under the fixed tilts of 358 degrees about y and 412 about x, then
// the letters turned by m about their own vertical axis.
QMatrix4x4 sceneAt(int n, int m) {
    QMatrix4x4 scene;
    scene.perspective(30, 1, 1, 20);
    scene.translate(0, 0, -8);
    scene.rotate(float(n), 1, 1, 1);
    scene.rotate(358, 0, 1, 0);
    scene.rotate(412, 1, 0, 0);
    scene.translate(0, -0.2f, 0);
    scene.rotate(float(m), 0, 1, 0);
    scene.translate(-1.3f, 0, 0.1f);
    return scene;
}

// The pixels of a square picture whose centres the title's outline, set from the origin in ems and extruded 0.3
// towards -z, covers when drawn through `scene`: the bounding box of its projected corners, which may reach past
// the picture's edges.
QRect projectedTitle(const QString& title, const QMatrix4x4& scene, int size) {
    const windows::glyphs::GlyphBuilder builder(windows::TitleView::letterFont(), 0.3f);
    double left = size, top = size, right = 0, bottom = 0;
    float pen = 0;
    for (const QChar c : title) {
        for (const QPolygonF& contour : builder.outline(c).toSubpathPolygons()) {
            for (const QPointF& p : contour) {
                for (const float z : {0.0f, -0.3f}) {
                    const QVector4D clip = scene * QVector4D(pen + float(p.x()), float(p.y()), z, 1);
                    const double x = (clip.x() / clip.w() + 1) / 2 * size;
                    const double y = (1 - clip.y() / clip.w()) / 2 * size;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        pen += builder.build(c).advance;
    }
    const auto firstCentre = [](double edge) { return int(std::ceil(edge - 0.5)); };
    const auto lastCentre = [](double edge) { return int(std::floor(edge - 0.5)); };
    return {QPoint(firstCentre(left), firstCentre(top)), QPoint(lastCentre(right), lastCentre(bottom))};
}

// How many pixels differ between two images; all of the first one's when their sizes differ.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += rgb(a, x, y) != rgb(b, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The author line at step k, drawn here: black, "Автор: Tarmond" in Comic Sans MS 16 bold and #0000FF with its
// top-left corner at ((k - 30) * 3, 1).
QImage authorLineAt(int step) {
    QImage image(405, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QFont font = ui::uiFont(QStringLiteral("Comic Sans MS"), 16, true);
    painter.setFont(font);
    painter.setPen(QColor(0x00, 0x00, 0xFF));
    painter.drawText(QPoint((step - 30) * 3, 1 + QFontMetrics(font).ascent()), QStringLiteral("Автор: Tarmond"));
    return image;
}

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner.setGeometry(20, 20, 300, 200);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
        m_window = new AboutWindow(&m_owner);
        m_authorClock.emplace(author());
    }
    // Only after REQUIRE_OPENGL(*m_window).
    windows::TitleView& title() { return *m_window->title(); }
    windows::AuthorLine& author() { return m_window->authorLine(); }
    windows::SiteLabel& label(int row) { return *m_window->sitesPanel().labels().at(std::size_t(row)); }
    // Moves the author line's clock one step on and waits until a frame has moved the text.
    bool authorMoves() { return m_authorClock->stepAndWaitForAFrame(); }
    // Waits until the frame timer has advanced the angles a few times.
    bool framesPass(int frames) {
        const int from = title().turn();
        return waitUntil([&] { return (title().turn() - from + 362) % 362 >= 2 * frames; });
    }

    UrlCatcher m_opened{kHttps};
    QWidget m_owner;
    AboutWindow* m_window = nullptr; // owned by m_owner
    std::optional<AuthorClock> m_authorClock;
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
        for (int r = 0; r < 30; ++r) {
            for (int x : {0, 200, 350}) {
                EXPECT_EQ(rgb(image, x, r), stripRow(QColor(0xA8, 0xA8, 0xA8), Qt::black, r, 30))
                    << "row " << r << " x " << x;
            }
        }
        for (const QPoint p : {QPoint(5, 100), QPoint(395, 300), QPoint(2, 370), QPoint(90, 350)}) {
            EXPECT_EQ(rgb(image, p.x(), p.y()), 0u) << p.x() << "," << p.y();
        }
    });
}

// Qt puts a whole window tree on screen through OpenGL once it holds an OpenGL widget. The About window is built
// at start-up under the main window, which must stay a plain raster window; so must the About window itself,
// whose picture alone is an OpenGL window embedded in it.
TEST(AboutWindowStartUp, OwnerStaysARasterWindow) {
    QWidget owner;
    owner.setGeometry(20, 20, 300, 200);
    auto* window = new AboutWindow(&owner);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_EQ(owner.windowHandle()->surfaceType(), QSurface::RasterSurface);
    REQUIRE_OPENGL(*window);
    whileOpen(*window, [&] {
        EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
        EXPECT_EQ(window->title()->surfaceType(), QSurface::OpenGLSurface);
        EXPECT_EQ(window->title()->parent(), window->windowHandle());
        EXPECT_TRUE(window->title()->isExposed());
        EXPECT_GT(litBluePixels(window->title()->drawFrame()), 500);
    });
    EXPECT_EQ(owner.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

// The picture sits at (80, 30), 235 x 235; the panel made before it still lies over its lowest five rows.
TEST_F(AboutWindowTest, PictureLiesUnderThePanel) {
    REQUIRE_OPENGL(*m_window);
    whileOpen(*m_window, [&] {
        EXPECT_EQ(title().geometry(), QRect(80, 30, 235, 235));
        EXPECT_EQ(title().geometry().intersected(m_window->sitesPanel().geometry()).height(), 5);
        EXPECT_EQ(m_window->childAt(QPoint(90, 262)), &m_window->sitesPanel());
        const QWidget* picture = m_window->childAt(QPoint(90, 259));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->geometry(), QRect(80, 30, 235, 235));
        EXPECT_EQ(picture->parentWidget(), m_window);
    });
}

// What the screen shows of the open window: the picture's own frame in the picture area, except for its lowest
// rows under the panel, and the raster window everywhere else. Checked at a frame that draws letters into the
// rows the panel covers.
TEST_F(AboutWindowTest, ScreenShowsThePictureWithThePanelOverItsLowestRows) {
    REQUIRE_OPENGL(*m_window);
    const QRect panel = m_window->sitesPanel().geometry();
    const QRect underPanel = panel.intersected(AboutWindow::kPicture).translated(-AboutWindow::kPicture.topLeft());
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(title().hasPicture()) << "no fixed-function OpenGL";
        std::optional<QImage> screen;
        QImage drawn;
        // Right after a swap no tick has run yet: a frame drawn now is the one on screen.
        const QMetaObject::Connection swapped = QObject::connect(&title(), &QOpenGLWindow::frameSwapped, m_window, [&] {
            if (screen) {
                return;
            }
            drawn = title().drawFrame();
            if (litBluePixels(drawn.copy(underPanel)) < 20) {
                title().advance(); // on to a pose that reaches the panel
                return;
            }
            const QPoint at = m_window->mapToGlobal(QPoint(0, 0));
            screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 400, 396).toImage();
        });
        title().advance();
        const bool found = waitUntil([&] { return screen.has_value(); }, 20000);
        QObject::disconnect(swapped);
        ASSERT_TRUE(found) << "no frame reached the panel's rows";
        const QImage raster = m_window->grab().toImage();
        int pictureWrong = 0;
        int restWrong = 0;
        for (int y = 0; y < 396; ++y) {
            for (int x = 0; x < 400; ++x) {
                const bool picture = AboutWindow::kPicture.contains(x, y) && !panel.contains(x, y);
                const QPoint in = QPoint(x, y) - AboutWindow::kPicture.topLeft();
                const QRgb expected = picture ? rgb(drawn, in.x(), in.y()) : rgb(raster, x, y);
                (picture ? pictureWrong : restWrong) += rgb(*screen, x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(pictureWrong, 0);
        EXPECT_EQ(restWrong, 0);
        EXPECT_GT(litBluePixels(screen->copy(AboutWindow::kPicture)), 500);
    });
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
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(panel.labels()[i]->geometry().topLeft(), usual.labels()[i]->geometry().topLeft()) << i;
    }
    EXPECT_EQ(panel.labels()[2]->geometry(), usual.labels()[2]->geometry());
}

TEST_F(AboutWindowTest, PictureShowsLitBlueLettersOnBlackThatMove) {
    REQUIRE_OPENGL(*m_window);
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(title().hasPicture()) << "no fixed-function OpenGL";
        // From here no event is handled, so frames come only from advance().
        const QImage first = title().drawFrame();
        ASSERT_EQ(first.size(), QSize(235, 235));
        EXPECT_GT(litBluePixels(first), 500);
        for (const QPoint corner : {QPoint(0, 0), QPoint(234, 0), QPoint(0, 234), QPoint(234, 234)}) {
            EXPECT_EQ(rgb(first, corner.x(), corner.y()), 0u);
        }
        // Nothing but black and shades of blue.
        for (int y = 0; y < first.height(); y += 3) {
            for (int x = 0; x < first.width(); x += 3) {
                ASSERT_LE(qRed(first.pixel(x, y)) + qGreen(first.pixel(x, y)), 2) << x << "," << y;
            }
        }

        for (int i = 0; i < 10; ++i) {
            title().advance();
        }
        const QImage later = title().drawFrame();
        EXPECT_GT(litBluePixels(later), 500);
        EXPECT_NE(later, first);
        // A repaint without a tick draws the same frame again.
        EXPECT_EQ(title().drawFrame(), later);
    });
}

// At a fixed pose the letters cover what the title's own outline covers through the scene's matrices, lit in
// several shades of blue (unlit, every face would be the one blue).
TEST_F(AboutWindowTest, TitleCoversItsProjectedOutlineInShadesOfBlue) {
    REQUIRE_OPENGL(*m_window);
    struct Pose {
        int n, m;
    };
    whileOpen(*m_window, [&] {
        ASSERT_TRUE(title().hasPicture()) << "no fixed-function OpenGL";
        // Poses that keep the whole title inside the picture, seen from several sides.
        for (const Pose pose : {Pose{20, 40}, Pose{200, 38}, Pose{250, 138}, Pose{330, 298}}) {
            SCOPED_TRACE(testing::Message() << "n " << pose.n << ", m " << pose.m);
            // The angles step together, so a pose comes round within 361 x 181 frames.
            for (int i = 0; i < 361 * 181 && (title().spin() != pose.n || title().turn() != pose.m); ++i) {
                title().advance();
            }
            ASSERT_EQ(title().spin(), pose.n);
            ASSERT_EQ(title().turn(), pose.m);
            const TitlePixels drawn = titlePixels(title().drawFrame());
            const QRect expected = projectedTitle(QStringLiteral("Phonarix"), sceneAt(pose.n, pose.m), 235);
            ASSERT_TRUE(QRect(1, 1, 233, 233).contains(expected)) << "the pose puts the title past an edge";
            EXPECT_NEAR(drawn.box.left(), expected.left(), 1);
            EXPECT_NEAR(drawn.box.top(), expected.top(), 1);
            EXPECT_NEAR(drawn.box.right(), expected.right(), 1);
            EXPECT_NEAR(drawn.box.bottom(), expected.bottom(), 1);
            EXPECT_GE(drawn.shades.size(), 8u);
        }
    });
}

// A frame every 33 ms: about 30 in a second, counted loosely enough for a busy machine, but 300 ms or 16 ms
// frames fall outside.
TEST_F(AboutWindowTest, AboutThirtyFramesASecond) {
    REQUIRE_OPENGL(*m_window);
    whileOpen(*m_window, [&] {
        const int spin = title().spin();
        const int drawn = title().framesDrawn();
        int swaps = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&title(), &QOpenGLWindow::frameSwapped, m_window, [&swaps] { ++swaps; });
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        QObject::disconnect(counting);
        const double due = double(clock.elapsed()) / 33;
        const int ticks = (title().spin() - spin + 361) % 361;
        const int frames = title().framesDrawn() - drawn;
        EXPECT_GE(ticks, 0.4 * due) << "in " << clock.elapsed() << " ms";
        EXPECT_LE(ticks, 1.25 * due + 1) << "in " << clock.elapsed() << " ms";
        EXPECT_GE(frames, 0.4 * due) << "in " << clock.elapsed() << " ms";
        EXPECT_LE(frames, ticks + 2) << "in " << clock.elapsed() << " ms";
        // Each frame drawn is put on screen.
        EXPECT_GE(swaps, frames - 1) << "in " << clock.elapsed() << " ms";
        EXPECT_LE(swaps, frames + 1) << "in " << clock.elapsed() << " ms";
    });
}

TEST_F(AboutWindowTest, ClosingAndReopeningContinuesTheAnimation) {
    REQUIRE_OPENGL(*m_window);
    for (int i = 0; i < 100; ++i) {
        title().advance();
    }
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
            if (how == How::CloseButton) {
                QTest::mouseClick(&m_window->closeButton(), Qt::LeftButton);
            } else {
                m_window->close();
            }
            EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); }));
        });
        EXPECT_FALSE(m_window->animating());
        const int spin = title().spin();
        const int step = author().step();
        m_authorClock->set(m_authorClock->ms() + 3 * windows::AuthorLine::kStepMs); // a frame would move the text now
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
        EXPECT_GT(litBluePixels(title().drawFrame()), 500);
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
                         Case{166 * 70 - 1, 165}, Case{166 * 70, 0}, Case{166 * 70 * 1000 + 71, 1}}) {
        EXPECT_EQ(windows::AuthorLine::stepAfter(c.elapsedMs), c.step) << c.elapsedMs;
    }

    // A window that has been hidden for a while shows the text where the running clock puts it, and its frames
    // keep following the clock.
    m_authorClock->set(1000);
    whileOpen(*m_window, [&] {
        EXPECT_EQ(author().step(), 14);
        for (const Case c : {Case{1300, 18}, Case{166 * 70 * 3 + 71, 1}}) {
            m_authorClock->set(c.elapsedMs);
            EXPECT_TRUE(waitUntil([&] { return author().step() == c.step; }))
                << c.elapsedMs << " ms: step " << author().step();
        }
    });
}

// The text drawn here at its place for each step, in its own font and colour, matches the strip pixel for pixel.
TEST_F(AboutWindowTest, AuthorTextStartsAtThreeTimesTheStepLessNinety) {
    struct Case {
        int step, x;
    };
    for (const Case c : {Case{0, -90}, Case{1, -87}, Case{30, 0}, Case{31, 3}, Case{165, 405}}) {
        EXPECT_EQ(windows::AuthorLine::textX(c.step), c.x) << c.step;
    }

    whileOpen(*m_window, [&] {
        // The clock moves only here, so no frame steps the text between setting it and grab().
        const auto grabAt = [&](int step) {
            m_authorClock->set(step * windows::AuthorLine::kStepMs);
            author().followClock();
            return author().grab().toImage();
        };
        for (const int step : {0, 1, 30, 100, 140, 165}) {
            SCOPED_TRACE(step);
            const QImage strip = grabAt(step);
            ASSERT_EQ(author().step(), step);
            EXPECT_EQ(differingPixels(strip, authorLineAt(step)), 0);
        }
        const std::optional<int> at30 = leftmostBlue(grabAt(30));
        const std::optional<int> at31 = leftmostBlue(grabAt(31));
        ASSERT_TRUE(at30 && at31);
        EXPECT_LE(*at30, 4); // the "А" starts at the left edge, give or take its side bearing
        EXPECT_EQ(*at31, *at30 + 3);
        EXPECT_FALSE(leftmostBlue(grabAt(165))); // past the right end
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
            if (c.releaseOnly) {
                QTest::mouseRelease(&target, c.button, {}, at);
            } else {
                QTest::mouseClick(&target, c.button, {}, at);
            }
            if (c.opens) {
                EXPECT_EQ(m_opened.opened, QList<QUrl>{*c.opens});
            } else {
                EXPECT_TRUE(m_opened.opened.isEmpty());
            }
        }
    });
}

} // namespace
