#pragma once

#include "ani_writer.h"

// The program's own mouse cursor: a 32 x 32 arrow with a light band that sweeps down it, then a pause. Every frame
// is drawn at 32 x 32 and again at 64 x 64 for high-density screens.
namespace phonarix::aniwriter {

Animation phonarixArrow();

} // namespace phonarix::aniwriter
