#pragma once

#include <QByteArrayView>
#include <QImage>

namespace phonarix::resources {

// The skin and the icon straight from their compiled-in pixels (files the build makes from skin.png and
// icon.png, stored uncompressed): no image decoder runs, no image plugin is looked for and no pixel is converted,
// which keeps all three off the start-up path. The images share the program's read-only data. Null if a
// resource is not what the build writes, which only a faulty build gives. Scale 2 gives the pictures drawn for
// high-density screens (twice the pixels each way), with a device pixel ratio of 2; any other scale, null.
QImage skinImage(int scale = 1); // QImage::Format_RGB32
QImage iconImage(int scale = 1); // QImage::Format_ARGB32

// The image in a file as skingen --pixels writes it, sharing `bytes`, which must outlive it: a PAM (Netpbm)
// header "P7\nWIDTH <w>\nHEIGHT <h>\nDEPTH 4\nMAXVAL 255\nTUPLTYPE <type>\nENDHDR\n" whose tuple type names the
// Qt pixel layout of the rows that follow, QT_RGB32 or QT_ARGB32 (32-bit words 0xAARRGGBB in the byte order of
// the machine that built it). Null for anything else or for too few bytes.
QImage imageInPixelFile(QByteArrayView bytes);

} // namespace phonarix::resources
