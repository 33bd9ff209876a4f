#pragma once

// Pictures of the reader as images for the QTextDocument builder: decoding within a pixel budget, and the small
// grey placeholder shown, scaled, where a picture cannot be decoded.

#include "rtf/reader.h"

#include <QImage>
#include <QSize>

#include <cstdint>

namespace phonarix::rtf {

// Placeholders are drawn at most this large and scaled to their display size, one image per drawn size.
inline constexpr int kPlaceholderSide = 64;

QImage placeholder(int width, int height);

// The size a placeholder shown at `width` x `height` is drawn at: the same shape, at most kPlaceholderSide.
QSize placeholderSize(double width, double height);

// Decodes a picture when its header promises no more than `budget` pixels, and takes what it decoded from the
// budget. A null image for a picture Qt cannot read, or one too large.
QImage decodePicture(const Picture& picture, std::int64_t& budget);

} // namespace phonarix::rtf
