#pragma once

#include <QByteArrayView>
#include <QImage>

namespace phonarix::resources {

// The skin and the icon straight from their compiled-in pixels (Netpbm files the build makes from skin.png and
// icon.png, stored uncompressed): no image decoder runs and no image plugin is looked for, which keeps both off
// the start-up path. The images share the program's read-only data. Null if a resource is not what the build
// writes, which only a faulty build gives.
QImage skinImage();
QImage iconImage();

// The image in a Netpbm file as skingen writes it, sharing `bytes`, which must outlive it: a binary PPM with
// 8-bit channels ("P6\n<width> <height>\n255\n" and the rows) or a PAM of 8-bit RGB_ALPHA tuples
// ("P7\nWIDTH <w>\nHEIGHT <h>\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" and the rows). Null for
// anything else or for too few bytes.
QImage imageInNetpbm(QByteArrayView bytes);

} // namespace phonarix::resources
