#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace phonarix::ui {

// Module payloads and table texts are Windows-1251; this is where the GUI turns them into text.
QString fromWindows1251(QByteArrayView bytes);
QByteArray toWindows1251(const QString& text);

} // namespace phonarix::ui
