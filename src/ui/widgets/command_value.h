#pragma once

#include <QMetaType>
#include <QVariant>

namespace phonarix::ui {

// Open and show commands take a value; an integer 0 means "hide" (a text "0" or no value does not).
inline bool isIntegerZero(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong() == 0;
    default:
        return false;
    }
}

} // namespace phonarix::ui
