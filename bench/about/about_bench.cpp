// The About window through the real "About" topic button: from the click to the first frame of the title on
// screen (a fresh window, whose first opening makes the context and builds the letters, and a window opened
// before), and the CPU the process uses while the window stays open at 30 frames a second. Needs an X display
// with OpenGL (Mesa's software renderer under Xvfb is what it is meant to measure).
#include "app/document_printer.h"
#include "app/main_window.h"
#include "app/views.h"
#include "run_benchmarks.h"
#include "topic_button.h"
#include "ui/services/fonts.h"
#include "ui/widgets/gradient_button.h"
#include "windows/about_window.h"
#include "windows/title_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

using namespace phonarix;

namespace {

constexpr int kOpenSeconds = 10;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The main window with its views and an About window, built hidden as at start-up.
class Scene {
public:
    Scene() : m_about(new windows::AboutWindow(&m_window)) {
        app::SecondaryWindows windows;
        windows.about = m_about;
        m_views = new app::Views(m_window, m_window.commands(), app::DocumentPrinter(QPrinterInfo()), windows);
        m_button = test::topicButton(*m_views, QStringLiteral("About"));
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window)) {
            qFatal("the main window was not shown");
        }
        if (m_about->title() == nullptr) {
            qFatal("no OpenGL on this display");
        }
    }

    windows::AboutWindow& about() { return *m_about; }

    // Clicks "About", runs `whileOpen` once the first frame is on screen, then closes with the close button.
    // Returns the milliseconds from the click to that frame, or a negative value if none came.
    double open(const std::function<void()>& whileOpen = {}) {
        QElapsedTimer clock;
        double ms = -1;
        const QMetaObject::Connection shown =
            QObject::connect(m_about->title(), &QOpenGLWindow::frameSwapped, m_about, [&] {
                if (ms >= 0) {
                    return;
                }
                ms = double(clock.nsecsElapsed()) / 1e6;
                QTimer::singleShot(0, m_about, [&] {
                    if (whileOpen) {
                        whileOpen();
                    }
                    QTest::mouseClick(&m_about->closeButton(), Qt::LeftButton);
                });
            });
        QTimer::singleShot(10000, m_about, [this] { m_about->requestClose(); }); // no frame at all: give up
        clock.start();
        QTest::mouseClick(m_button, Qt::LeftButton); // returns once the window has closed
        QObject::disconnect(shown);
        return ms;
    }

private:
    app::MainWindow m_window;
    windows::AboutWindow* m_about; // owned by the main window
    app::Views* m_views = nullptr;
    ui::GradientButton* m_button = nullptr;
};

// Each iteration a window that has never been open: context, letters' geometry and lists all made on the way.
void BM_FirstOpenToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto scene = std::make_unique<Scene>();
        const double ms = scene->open();
        if (ms < 0) {
            state.SkipWithError("no frame was shown");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

// A window opened and closed with its close button before: only the lists are uploaded again.
void BM_ReopenToFirstFrame(benchmark::State& state) {
    Scene scene;
    scene.open();
    for (auto _ : state) {
        const double ms = scene.open();
        if (ms < 0) {
            state.SkipWithError("no frame was shown");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["geometry_builds"] = scene.about().title()->geometryBuilds();
}

// The window open for ten seconds: CPU of the whole process (llvmpipe's threads included) over that time.
void BM_OpenAtThirtyFramesASecond(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        int frames = 0;
        int swaps = 0; // pictures put on screen
        double cpu = 0;
        double wall = 0;
        scene.open([&] {
            const int framesBefore = scene.about().title()->framesDrawn();
            const QMetaObject::Connection counting = QObject::connect(
                scene.about().title(), &QOpenGLWindow::frameSwapped, &scene.about(), [&swaps] { ++swaps; });
            QElapsedTimer clock;
            const double cpuBefore = cpuSeconds();
            clock.start();
            QTest::qWait(kOpenSeconds * 1000);
            cpu = cpuSeconds() - cpuBefore;
            wall = double(clock.nsecsElapsed()) / 1e9;
            frames = scene.about().title()->framesDrawn() - framesBefore;
            QObject::disconnect(counting);
        });
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
        state.counters["frames_per_second"] = frames / wall;
        state.counters["swaps_per_second"] = swaps / wall;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? 1000 * cpu / frames : 0;
    }
}

BENCHMARK(BM_FirstOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReopenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_OpenAtThirtyFramesASecond)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "about_bench needs an X display with OpenGL\n");
        return 1;
    }
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    return phonarix::bench::runBenchmarks(argc, argv);
}
