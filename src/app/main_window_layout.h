#pragma once

#include <QColor>
#include <QRect>

// Geometry and colours of the main window, in one place.
namespace phonarix::app::layout {

inline constexpr QSize kWindowSize{750, 550};
inline constexpr QRect kUpperStrip{0, 0, 750, 15};
inline constexpr QRect kLowerStrip{0, 15, 750, 15};

inline constexpr QRect kTrayButton{641, 0, 36, 15};
inline constexpr QRect kMinimiseButton{676, 0, 35, 15};
inline constexpr QRect kCloseButton{710, 0, 35, 15};

inline constexpr QRgb kStripBottom = 0xA0A0A4;
inline constexpr QRgb kJointActive = 0x000000;
inline constexpr QRgb kJointInactive = 0x373737;

} // namespace phonarix::app::layout
