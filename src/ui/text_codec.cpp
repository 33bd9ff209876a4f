#include "ui/text_codec.h"

#include <QStringDecoder>

namespace phonarix::ui {

QString fromWindows1251(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

} // namespace phonarix::ui
