// Every file of the RTF corpus through the reader and the plain-text sink: no crash, no hang, no broken
// promise of the event order, valid UTF-8 out. One process for the whole corpus keeps the run short.

#include "corpus.h"
#include "recording_sink.h"
#include "rtf/plain_text.h"
#include "rtf/reader.h"

#include <gtest/gtest.h>

namespace phonarix::rtf {
namespace {

using test::RecordingSink;

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, ReadsWithoutBreakingPromises) {
    std::string bytes = test::readCorpusFile(GetParam());
    RecordingSink sink;
    if (readRtf(bytes, sink)) {
        sink.checkEnd();
        EXPECT_TRUE(sink.problems.empty()) << sink.problems.front();
    }
    EXPECT_TRUE(test::isValidUtf8(rtfToPlainText(bytes)));
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(test::corpusFiles()),
                         [](const auto& param) { return test::testName(param.param); });

} // namespace
} // namespace phonarix::rtf
