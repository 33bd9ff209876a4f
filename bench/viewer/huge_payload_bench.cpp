// The worst modules within the payload cap, opened through the real views and module loader: payloads of the cap's
// size (32 MiB) of CR bytes (a line break each) and of one line without a space, in the document viewer and in the
// FAQ box; and for the viewer an RTF payload of control words that show nothing, which the reader goes through to
// its end. Each iteration goes from the click to the first paint of the filled view. Counters:
//   longest_stall_ms     the longest time the GUI thread handled no event (what the user sees as a frozen window)
//   peak_rss_growth_mib  peak resident memory of the whole program during the iteration, above what it held before
// Runs offscreen unless a display is set.
#include "app/document_viewer.h"
#include "app/faq_box.h"
#include "app/views.h"
#include "module_fixture.h"
#include "modules/lzma_decoder.h"
#include "run_benchmarks.h"
#include "text/shown_text.h"
#include "ui/services/fonts.h"
#include "ui/widgets/gradient_button.h"
#include "viewer_scene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

using phonarix::test::writeModule;

using namespace phonarix;

namespace {

constexpr auto kPayloadBytes = static_cast<qsizetype>(modules::kMaxPayload); // the cap
constexpr int kTimeoutMs = 120000;
constexpr int kTickMs = 2;

enum class Payload { CarriageReturns, OneLine, RtfControlWords };

QByteArray payload(Payload kind) {
    if (kind != Payload::RtfControlWords) {
        return QByteArray(kPayloadBytes, kind == Payload::CarriageReturns ? '\r' : 'a');
    }
    // Words that show nothing: the reader goes through all of them before the one line of text at the end.
    QByteArray rtf("{\\rtf1 ");
    rtf.reserve(kPayloadBytes);
    const QByteArray text(static_cast<qsizetype>(text::kMaxShownText) + 10, 'a');
    while (rtf.size() < kPayloadBytes - text.size() - 10) {
        rtf += "\\b\\b0";
    }
    return rtf + text + '}';
}

// From /proc/self/status, in KiB.
long statusKib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return 0;
}

// Sets the peak resident size back to the present one.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until `done`, noting the longest gap between two ticks of a short timer; false on time-out.
bool runUntil(const std::function<bool()>& done, qint64& longestStallMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticker.start(kTickMs);
    while (!done()) {
        if (clock.elapsed() > kTimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    longestStallMs = std::max(longestStallMs, clock.elapsed() - last);
    return true;
}

const QString& note() {
    static const QString text =
        QString::fromUtf8(text::kRestNotShown.data(), static_cast<qsizetype>(text::kRestNotShown.size()));
    return text;
}

// `faq`: the FAQ box instead of the document viewer.
void openHuge(benchmark::State& state, Payload kind, bool faq) {
    bench::ViewerScene& scene = bench::scene<bench::ViewerScene>();
    app::Views& views = scene.views();
    writeModule(QStringLiteral("files/setool.pxm"), faq ? QByteArray("{\\rtf1 small\\par}") : payload(kind));
    writeModule(QStringLiteral("files/faq.pxm"), faq ? payload(kind) : QByteArray("small"), 2);
    qint64 longestStallMs = 0;
    long peakGrowthKib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        views.back();
        views.viewer().document()->clear();
        views.faqBox().setPlainText(QString());
        QCoreApplication::processEvents();
        const long before = statusKib("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();

        QTest::mouseClick(&scene.topic(faq ? QStringLiteral("FAQ") : QStringLiteral("Setool2")), Qt::LeftButton);
        const bool shown = runUntil(
            [&] {
                if (faq) {
                    return views.faqBox().toPlainText().endsWith(note() + QLatin1Char('\n'));
                }
                return views.viewer().isVisible() && views.viewer().document()->lastBlock().text() == note();
            },
            longestStallMs);
        if (!shown) {
            state.SkipWithError("the view was not filled");
            break;
        }
        if (faq) {
            views.faqBox().repaint();
        } else {
            views.viewer().repaint();
        }
        peakGrowthKib = std::max(peakGrowthKib, statusKib("VmHWM:") - before);
    }
    state.counters["payload_mib"] = static_cast<double>(kPayloadBytes) / (1024 * 1024);
    state.counters["longest_stall_ms"] = static_cast<double>(longestStallMs);
    state.counters["peak_rss_growth_mib"] = static_cast<double>(peakGrowthKib) / 1024;
}

void BM_ViewerCarriageReturns(benchmark::State& state) {
    openHuge(state, Payload::CarriageReturns, false);
}
void BM_ViewerOneLine(benchmark::State& state) {
    openHuge(state, Payload::OneLine, false);
}
void BM_ViewerRtfControlWords(benchmark::State& state) {
    openHuge(state, Payload::RtfControlWords, false);
}
void BM_FaqCarriageReturns(benchmark::State& state) {
    openHuge(state, Payload::CarriageReturns, true);
}
void BM_FaqOneLine(benchmark::State& state) {
    openHuge(state, Payload::OneLine, true);
}

BENCHMARK(BM_ViewerCarriageReturns)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ViewerOneLine)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ViewerRtfControlWords)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FaqCarriageReturns)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FaqOneLine)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return phonarix::bench::runViewerBenchmarks<bench::ViewerScene>(argc, argv);
}
