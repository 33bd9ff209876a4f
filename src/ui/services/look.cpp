#include "ui/services/look.h"

#include "ui/services/fonts.h"

#include <QPalette>
#include <QWidget>

namespace phonarix::ui::look {

QFont standardFont(int nominalSize) {
    return uiFont(QStringLiteral("MS Sans Serif"), nominalSize);
}

void setGreyReadOnly(QWidget& box) {
    QPalette colours = box.palette();
    colours.setColor(QPalette::Base, kWindowGrey);
    colours.setColor(QPalette::Text, Qt::black);
    box.setPalette(colours);
}

} // namespace phonarix::ui::look
