#include "ui/widgets/tab_order.h"

#include <QWidget>

namespace phonarix::ui {

QWidget* nextInTabOrder(QWidget& window, const QList<QWidget*>& last, bool next) {
    // Qt chains a window's controls in the order they were made.
    QList<QWidget*> order;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if (w->window() == &window && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr &&
            !last.contains(w)) {
            order.append(w);
        }
    }
    order.append(last);
    const qsizetype count = order.size();
    // From the focused control, shown or being hidden.
    qsizetype at = order.indexOf(window.focusWidget());
    if (at < 0) {
        at = next ? -1 : count;
    }
    for (qsizetype step = 1; step <= count; ++step) {
        QWidget* candidate = order[((next ? at + step : at - step) % count + count) % count];
        if (candidate->isVisibleTo(&window) && candidate->isEnabled()) {
            return candidate;
        }
    }
    return nullptr;
}

bool focusNextInTabOrder(QWidget& window, const QList<QWidget*>& last, bool next) {
    QWidget* target = nextInTabOrder(window, last, next);
    if (target == nullptr) {
        return false;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace phonarix::ui
