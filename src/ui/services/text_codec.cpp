#include "ui/services/text_codec.h"

#include "text/cp1251.h"

#include <string>
#include <string_view>

namespace phonarix::ui {

// Through the core tables, so a byte reads the same in the widgets as in the document viewer and the tools.
QString fromWindows1251(QByteArrayView bytes) {
    const std::string utf8 = text::cp1251ToUtf8(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QByteArray toWindows1251(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string bytes =
        text::utf8ToCp1251Lossy(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace phonarix::ui
