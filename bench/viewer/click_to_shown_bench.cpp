// Click to shown: from a topic button click to the document in the viewer, through the real views and
// module loader (file read and LZMA on the worker, RTF into the viewer's document on the GUI thread),
// for a 2 MB RTF module of Russian text with PNG pictures. Runs offscreen unless a display is set.
#include "app/document_viewer.h"
#include "app/views.h"
#include "module_fixture.h"
#include "run_benchmarks.h"
#include "ui/services/fonts.h"
#include "ui/services/text_codec.h"
#include "ui/widgets/gradient_button.h"
#include "viewer_scene.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

using phonarix::test::writeModule;

using namespace phonarix;

namespace {

constexpr qsizetype kDocumentBytes = 2 * 1024 * 1024;
constexpr int kPictures = 4;
constexpr QSize kPictureSize(360, 240);
constexpr int kTimeoutMs = 10000;

// A gradient with noise: photo-like, so the PNG stays a few hundred KB.
QByteArray makePng(quint32 seed) {
    QImage image(kPictureSize, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 26); // 0..63
            line[x] = qRgb((x * 191 / image.width() + noise) & 0xFF, (y * 191 / image.height() + noise) & 0xFF,
                           static_cast<int>(seed * 53 + static_cast<quint32>(noise)) & 0xFF);
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray pictureGroup(quint32 seed, qsizetype& pngBytes) {
    const QByteArray png = makePng(seed);
    pngBytes += png.size();
    QByteArray group = "\\pard\\qc{\\pict\\pngblip\\picw" + QByteArray::number(kPictureSize.width()) + "\\pich" +
                       QByteArray::number(kPictureSize.height()) + "\\picwgoal" +
                       QByteArray::number(kPictureSize.width() * 15) + "\\pichgoal" +
                       QByteArray::number(kPictureSize.height() * 15) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        group += hex.mid(i, 128) + '\n';
    }
    return group + "}\\par\n";
}

// Windows-1251 text as \'hh escapes, the way rich-edit controls write it.
QByteArray cp1251Escapes(const QString& text) {
    QByteArray out;
    for (const char c : ui::toWindows1251(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        }
    }
    return out;
}

// About kDocumentBytes of RTF; adds the size of its PNG files to `pngBytes`.
QByteArray makeDocument(qsizetype& pngBytes) {
    const std::array<QString, 4> sentences = {
        QStringLiteral("Перед прошивкой зарядите батарею телефона и проверьте контакты кабеля. "),
        QStringLiteral("Загрузчик записывается первым: обрыв связи в этот момент требует сервисного кабеля. "),
        QStringLiteral("Языковой пакет подбирается под ревизию и модель, иначе меню останется пустым. "),
        QStringLiteral("Резервная копия области GDFS сохраняет калибровку радиочасти и IMEI. ")};
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue160;}\\viewkind4\\uc1\\f0\\fs20\n";
    QList<QByteArray> pictures;
    qsizetype pictureBytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        pictures << pictureGroup(static_cast<quint32>(i + 1), pngBytes);
        pictureBytes += pictures.last().size();
    }
    const qsizetype textBytes = kDocumentBytes - pictureBytes;
    int paragraph = 0;
    while (rtf.size() < kDocumentBytes) {
        ++paragraph;
        if (!pictures.isEmpty() && rtf.size() >= (kPictures - pictures.size() + 1) * textBytes / (kPictures + 1)) {
            rtf += pictures.takeFirst();
        }
        rtf += "\\pard\\sa120{\\b\\cf2 " + cp1251Escapes(QStringLiteral("Раздел %1. ").arg(paragraph)) + "}";
        for (int s = 0; s < 4; ++s) {
            rtf += cp1251Escapes(sentences[static_cast<std::size_t>((paragraph + s) % 4)]);
        }
        rtf += "\\par\n";
    }
    return rtf + '}';
}

// The viewer's scene with files/setool.pxm written into its work folder.
class Scene : public bench::ViewerScene {
public:
    Scene() {
        const QByteArray document = makeDocument(m_pngBytes);
        writeModule(QStringLiteral("files/setool.pxm"), document);
        m_documentBytes = document.size();
        m_button = &topic(QStringLiteral("Setool2"));
    }

    qsizetype documentBytes() const { return m_documentBytes; }
    qsizetype pngBytes() const { return m_pngBytes; }

    // Images in the viewer's document: each picture of the module should be there.
    int picturesShown() {
        int images = 0;
        for (QTextBlock block = viewer().document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                images += it.fragment().charFormat().isImageFormat() ? 1 : 0;
            }
        }
        return images;
    }
    ui::GradientButton& button() { return *m_button; }
    app::DocumentViewer& viewer() { return views().viewer(); }

    // Back to the topic buttons with an empty viewer, nothing left to paint.
    void reset() {
        views().back();
        viewer().document()->clear();
        QCoreApplication::processEvents();
    }

    // Runs the event loop until the viewer is shown holding the document; false on time-out.
    bool waitShown() {
        bool timedOut = false;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, [&timedOut] { timedOut = true; });
        timeout.start(kTimeoutMs);
        while (!(viewer().isVisible() && !viewer().document()->isEmpty())) {
            if (timedOut) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    ui::GradientButton* m_button = nullptr;
    qsizetype m_documentBytes = 0;
    qsizetype m_pngBytes = 0;
};

// `paint`: also paint the viewer's first screen, which lays out the visible part of the document.
void clickToShown(benchmark::State& state, bool paint) {
    Scene& scene = bench::scene<Scene>();
    for (auto _ : state) {
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        QTest::mouseClick(&scene.button(), Qt::LeftButton);
        if (!scene.waitShown()) {
            state.SkipWithError("the document was not shown");
            break;
        }
        if (paint) {
            scene.viewer().repaint();
        }
    }
    state.counters["rtf_bytes"] = static_cast<double>(scene.documentBytes());
    state.counters["png_bytes"] = static_cast<double>(scene.pngBytes());
    state.counters["pictures_shown"] = scene.picturesShown();
}

void BM_ClickToDocument(benchmark::State& state) {
    clickToShown(state, false);
}
void BM_ClickToFirstPaint(benchmark::State& state) {
    clickToShown(state, true);
}

BENCHMARK(BM_ClickToDocument)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);
BENCHMARK(BM_ClickToFirstPaint)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

} // namespace

int main(int argc, char** argv) {
    return phonarix::bench::runViewerBenchmarks<Scene>(argc, argv);
}
