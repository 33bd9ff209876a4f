// RTF reading speed: to plain text (the corpus's big picture file and a generated 10 MB Cyrillic document) and
// to a QTextDocument, compared with QTextDocument::setHtml of the same content; and the layout of built documents
// with nested tables, as the viewer lays them out.
//
//   rtf_bench [--write-cyrillic=FILE] [benchmark flags]
// --write-cyrillic writes the generated 10 MB document to FILE (for timing other readers on it) and exits.

#include "rtf/document_builder.h"
#include "rtf/plain_text.h"
#include "run_benchmarks.h"
#include "sample_documents.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using phonarix::rtf::bench::makeCyrillicDocument;
using phonarix::rtf::bench::SampleDocument;

constexpr std::size_t kBigDocument = 10 * 1024 * 1024;
constexpr std::size_t kViewerDocument = 300 * 1024;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string data(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    return data;
}

const std::string& pictureFile() {
    static const std::string bytes = readFile(PHONARIX_CORPUS_DIR "/rtf/rtfpipe/PictureObjectEmbed.rtf");
    return bytes;
}

const SampleDocument& bigDocument() {
    static const SampleDocument doc = makeCyrillicDocument(kBigDocument);
    return doc;
}

const SampleDocument& viewerDocument() {
    static const SampleDocument doc = makeCyrillicDocument(kViewerDocument);
    return doc;
}

void plainText(benchmark::State& state, const std::string& rtf) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(phonarix::rtf::rtfToPlainText(rtf));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}

void BM_PlainText_PictureObjectEmbed(benchmark::State& state) {
    plainText(state, pictureFile());
}
BENCHMARK(BM_PlainText_PictureObjectEmbed)->Unit(benchmark::kMillisecond);

void BM_PlainText_Cyrillic10MB(benchmark::State& state) {
    plainText(state, bigDocument().rtf);
}
BENCHMARK(BM_PlainText_Cyrillic10MB)->Unit(benchmark::kMillisecond);

void BM_Document_FromRtf(benchmark::State& state) {
    const std::string& rtf = viewerDocument().rtf;
    QTextDocument doc;
    for (auto _ : state) {
        phonarix::rtf::buildDocument(doc, rtf);
    }
    state.counters["blocks"] = doc.blockCount();
}
BENCHMARK(BM_Document_FromRtf)->Unit(benchmark::kMillisecond);

void BM_Document_FromHtml(benchmark::State& state) {
    QString html = QString::fromStdString(viewerDocument().html);
    QTextDocument doc;
    for (auto _ : state) {
        doc.setHtml(html);
    }
    state.counters["blocks"] = doc.blockCount();
}
BENCHMARK(BM_Document_FromHtml)->Unit(benchmark::kMillisecond);

void BM_Document_PictureObjectEmbed(benchmark::State& state) {
    QTextDocument doc;
    for (auto _ : state) {
        phonarix::rtf::buildDocument(doc, pictureFile());
    }
}
BENCHMARK(BM_Document_PictureObjectEmbed)->Unit(benchmark::kMillisecond);

void BM_Document_LongTable(benchmark::State& state) {
    std::string rtf = "{\\rtf1 ";
    for (std::int64_t row = 0; row < state.range(0); ++row) {
        rtf += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row\n";
    }
    rtf += "}";
    QTextDocument doc;
    for (auto _ : state) {
        phonarix::rtf::buildDocument(doc, rtf);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Document_LongTable)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Paragraphs in a table nested state.range(0) levels deep, built and laid out at the viewer's width. Qt's
// layout passes over a nested cell about twice per level, so the built depth decides the cost.
void BM_Layout_NestedTable(benchmark::State& state) {
    std::string rtf = "{\\rtf1\\intbl\\itap" + std::to_string(state.range(0)) + " ";
    for (int paragraph = 0; paragraph < 50; ++paragraph) {
        rtf += "some words in a nested cell\\par ";
    }
    rtf += "}";
    for (auto _ : state) {
        QTextDocument doc;
        phonarix::rtf::buildDocument(doc, rtf);
        doc.setTextWidth(400);
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_Layout_NestedTable)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kWriteFlag = "--write-cyrillic=";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with(kWriteFlag)) {
            std::ofstream out(std::string(arg.substr(kWriteFlag.size())), std::ios::binary);
            out << bigDocument().rtf;
            return out ? 0 : 1;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return phonarix::bench::runBenchmarks(argc, argv);
}
