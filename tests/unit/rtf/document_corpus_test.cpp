// Every file of the RTF corpus built into a QTextDocument: no crash, no hang.

#include "corpus.h"
#include "rtf/document_builder.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace phonarix::rtf {
namespace {

class DocumentCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DocumentCorpus, Builds) {
    QTextDocument doc;
    buildDocument(doc, test::readCorpusFile(GetParam()));
    EXPECT_GE(doc.blockCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentCorpus, ::testing::ValuesIn(test::corpusFiles()),
                         [](const auto& param) { return test::testName(param.param); });

} // namespace
} // namespace phonarix::rtf
