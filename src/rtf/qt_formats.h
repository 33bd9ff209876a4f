#pragma once

// The reader's formats as Qt text formats, for the QTextDocument builder.

#include "rtf/reader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cstdint>

namespace phonarix::rtf {

inline constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch

double pixels(std::int32_t twips);
QColor qColor(const Color& c);
QTextCharFormat toCharFormat(const CharFormat& f);
QTextBlockFormat toBlockFormat(const ParaFormat& p);

} // namespace phonarix::rtf
