#pragma once

#include <QByteArrayView>
#include <QImage>

namespace phonarix::resources {

// The main window's skin straight from its compiled-in pixels (a binary PPM that the build makes from
// skin.png, stored uncompressed): no image decoder runs and no image plugin is looked for, which keeps both off
// the start-up path. The image shares the program's read-only data. Null if the resource is not an
// uncompressed binary PPM with 8-bit channels, which only a faulty build gives.
QImage skinImage();

// The image in a binary PPM with 8-bit channels ("P6\n<width> <height>\n255\n" and the rows, as skingen
// writes it), sharing `bytes`, which must outlive it. Null for anything else or for too few bytes.
QImage imageInPpm(QByteArrayView bytes);

} // namespace phonarix::resources
