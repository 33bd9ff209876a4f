// The default forms of the optional Sink events.

#include "rtf/reader.h"

namespace phonarix::rtf {

void Sink::lineBreak(const CharFormat& format) {
    text("\n", format);
}

void Sink::tab(const CharFormat& format) {
    text("\t", format);
}

void Sink::listText(std::string_view utf8, const CharFormat& format) {
    text(utf8, format);
}

void Sink::cellEnd(const ParaFormat& format) {
    paragraphEnd(format);
}

} // namespace phonarix::rtf
