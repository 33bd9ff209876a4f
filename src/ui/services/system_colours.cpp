#include "ui/services/system_colours.h"

#include <QGuiApplication>
#include <QPalette>

namespace phonarix::ui {

namespace {

QColor role(QPalette::ColorRole r) {
    return QGuiApplication::palette().color(QPalette::Active, r);
}

} // namespace

QColor buttonFaceColour() {
    return role(QPalette::Button);
}
QColor shadowColour() {
    return role(QPalette::Dark);
}
QColor highlightColour() {
    return role(QPalette::Light);
}
QColor captionTextColour() {
    return role(QPalette::HighlightedText);
}
// Qt has no desktop role; the selection colour is the palette's nearest stand-in for a desktop tint.
QColor desktopColour() {
    return role(QPalette::Highlight);
}
QColor windowTextColour() {
    return role(QPalette::WindowText);
}

} // namespace phonarix::ui
