#pragma once

#include <QObject>

class QWidget;

namespace phonarix::app {

// For start-up measurements from outside: when the environment variable
// PHONARIX_QUIT_AFTER_FIRST_PAINT is set, the program quits right after the main window first painted.
class FirstPaintProbe : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstPaintProbe)
public:
    static constexpr const char* kVariable = "PHONARIX_QUIT_AFTER_FIRST_PAINT";

    // Watches `window` when the variable is set; does nothing otherwise.
    static void installIfRequested(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace phonarix::app
