#pragma once

#include <QList>

class QWidget;

namespace phonarix::ui {

// Tab order in a window whose caption buttons were made before its other controls: the controls in the order
// they were made, then `last` (the caption buttons) in the given order, round in a cycle.

// The shown, enabled control that takes Tab focus after (or before) the focused one; the first (or last) when
// none of them has the focus. Null when there is none.
QWidget* nextInTabOrder(QWidget& window, const QList<QWidget*>& last, bool next);

// Tab or Shift+Tab: moves the focus there; false when there is nowhere to go. A window calls this from its
// focusNextPrevChild(), which Qt also calls when the control with the focus is hidden.
bool focusNextInTabOrder(QWidget& window, const QList<QWidget*>& last, bool next);

} // namespace phonarix::ui
