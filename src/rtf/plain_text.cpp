#include "rtf/plain_text.h"

#include "rtf/reader.h"
#include "text/cp1251.h"

namespace phonarix::rtf {
namespace {

class PlainTextSink final : public Sink {
public:
    explicit PlainTextSink(std::string& out) : m_out(out) {}

    void text(std::string_view utf8, const CharFormat& /*format*/) override { m_out.append(utf8); }
    void lineBreak(const CharFormat& /*format*/) override { m_out.push_back('\n'); }
    // Inside a table a paragraph break would split the row over lines; keep the cell on its line.
    void paragraphEnd(const ParaFormat& format) override { m_out.push_back(format.tableLevel > 0 ? ' ' : '\n'); }
    void cellEnd(const ParaFormat& /*format*/) override { m_out.push_back('\t'); }
    void rowEnd(const RowFormat& /*row*/) override {
        if (!m_out.empty() && m_out.back() == '\t') {
            m_out.back() = '\n';
        } else {
            m_out.push_back('\n');
        }
    }

private:
    std::string& m_out;
};

} // namespace

std::string rtfToPlainText(std::string_view bytes) {
    std::string out;
    PlainTextSink sink(out);
    if (!readRtf(bytes, sink)) {
        return text::cp1251ToUtf8(bytes);
    }
    return out;
}

} // namespace phonarix::rtf
