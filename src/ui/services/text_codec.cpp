#include "ui/services/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace phonarix::ui {

QString fromWindows1251(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

QByteArray toWindows1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace phonarix::ui
