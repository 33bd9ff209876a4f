#pragma once

// Bitmaps carried inside Windows metafiles, and DIB to BMP file conversion.
//
// Rich-edit controls store a pasted bitmap as a WMF holding one META_DIBSTRETCHBLT (0x0B41), META_STRETCHDIB
// (0x0F43) or META_DIBBITBLT (0x0940) record, or as an EMF with EMR_STRETCHDIBITS. These functions take the first
// such bitmap out; a true vector metafile yields nothing and the caller shows a placeholder.
//
// Failure modes: malformed or truncated records end the walk; the result is then empty. Never reads past the
// input. Pure functions, safe on any thread.

#include <string>
#include <string_view>

namespace phonarix::rtf {

// The DIB (header, colour table, pixels) of the first bitmap record of a WMF (with or without the placeable
// header); empty when there is none.
std::string dibFromWmf(std::string_view wmf);

// The DIB of the first EMR_STRETCHDIBITS record of an EMF; empty when there is none.
std::string dibFromEmf(std::string_view emf);

// A BMP file: the 14-byte file header (pixel offset = 14 + header size + colour table) followed by the DIB.
// Empty when the DIB header is not a known BITMAPCOREHEADER/BITMAPINFOHEADER form.
std::string bmpFromDib(std::string_view dib);

} // namespace phonarix::rtf
