#pragma once

// Generated documents for the RTF benchmarks: Russian text in Windows-1251 \'hh escapes the way rich-edit
// controls and word processors write it, with bold and italic runs, lists and a table every few paragraphs; and
// the same content as HTML for comparing with QTextDocument::setHtml.

#include <cstddef>
#include <string>

namespace phonarix::rtf::bench {

struct SampleDocument {
    std::string rtf;
    std::string html; // UTF-8
};

// About `targetBytes` of RTF.
SampleDocument makeCyrillicDocument(std::size_t targetBytes);

} // namespace phonarix::rtf::bench
