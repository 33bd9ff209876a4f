#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace phonarix::ui {

// Module payloads and table texts are Windows-1251; this is where the GUI turns them into text, through the
// core's one decoder (text/cp1251.h): byte 0x98, which has no character, reads as U+FFFD as it does in the
// document viewer. Characters with no Windows-1251 byte are written as '?'.
QString fromWindows1251(QByteArrayView bytes);
QByteArray toWindows1251(const QString& text);

} // namespace phonarix::ui
