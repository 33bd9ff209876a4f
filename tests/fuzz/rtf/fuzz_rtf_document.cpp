// libFuzzer target: the QTextDocument the viewer builds from a payload, laid out as the viewer shows it. Runs on
// the offscreen platform; Qt itself is not instrumented.

#include "rtf/document_builder.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Fontconfig's caches, filled by Qt's font database, live until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); // libpng's complaints
    // Qt takes the options it knows out of argv; give it its own so libFuzzer's stay as they are.
    static int argc = 1;
    static char name[] = "fuzz_rtf_document";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTextDocument doc;
    phonarix::rtf::buildDocument(doc, std::string_view(reinterpret_cast<const char*>(data), size));
    doc.setTextWidth(400);
    doc.documentLayout()->documentSize();
    return 0;
}
