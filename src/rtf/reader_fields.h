#pragma once

// Inside the RTF reader: the {\field ...} groups open around the current position, their instructions and
// the links their results open. Not for use outside src/rtf.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace phonarix::rtf {

class FieldStack {
public:
    // \field in the group at `depth`.
    void open(std::size_t depth) { m_fields.push_back(Field{depth, {}, false, 0}); }
    bool empty() const { return m_fields.empty(); }
    void appendInstruction(std::string_view utf8);

    // \fldrslt in the group at `depth`: the URL of the link the result opens, or empty when it opens none.
    std::string resultStart(std::size_t depth);
    // A group closed, leaving `depth` groups open: forgets the fields it held and returns how many links end.
    std::size_t groupEnd(std::size_t depth);
    // The end of the document: forgets every field and returns how many links are still open.
    std::size_t closeAll();

private:
    struct Field {
        std::size_t depth = 0; // group depth of the \field group
        std::string instruction;
        bool linkOpen = false;
        std::size_t resultDepth = 0;
    };

    std::vector<Field> m_fields;
};

} // namespace phonarix::rtf
