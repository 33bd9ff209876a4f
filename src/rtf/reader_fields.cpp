#include "rtf/reader_fields.h"

#include "rtf/field_instruction.h"

#include <algorithm>

namespace phonarix::rtf {

void FieldStack::appendInstruction(std::string_view utf8) {
    if (!m_fields.empty()) {
        m_fields.back().instruction.append(utf8);
    }
}

std::string FieldStack::resultStart(std::size_t depth) {
    if (m_fields.empty() || m_fields.back().linkOpen) {
        return {};
    }
    Field& field = m_fields.back();
    std::string url = hyperlinkTarget(field.instruction);
    if (!url.empty()) {
        field.linkOpen = true;
        field.resultDepth = depth;
    }
    return url;
}

std::size_t FieldStack::groupEnd(std::size_t depth) {
    std::size_t linksEnded = 0;
    while (!m_fields.empty()) {
        Field& field = m_fields.back();
        if (field.linkOpen && depth < field.resultDepth) {
            ++linksEnded;
            field.linkOpen = false;
        }
        if (depth >= field.depth) {
            break;
        }
        m_fields.pop_back();
    }
    return linksEnded;
}

std::size_t FieldStack::closeAll() {
    auto open = static_cast<std::size_t>(
        std::count_if(m_fields.begin(), m_fields.end(), [](const Field& field) { return field.linkOpen; }));
    m_fields.clear();
    return open;
}

} // namespace phonarix::rtf
