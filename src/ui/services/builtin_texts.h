#pragma once

#include <QString>
#include <QStringList>

namespace phonarix::ui {

// Texts built into the program (resources/texts/*.txt). `name` is the file name, e.g. "str2_window_menu.txt".
QString builtinText(const QString& name);
// The same text split into lines.
QStringList builtinLines(const QString& name);

} // namespace phonarix::ui
