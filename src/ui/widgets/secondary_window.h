#pragma once

#include "ui/widgets/animated_cursor.h"

#include <QColor>
#include <QEventLoop>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace phonarix::ui {

class GradientButton;
class TitleStrip;

// The chrome every secondary window shares: a frameless, fixed-size top-level window owned by the main window
// (it stays above its owner and has no taskbar entry of its own), title strips that move it, and an "X" close
// button, which Esc presses too and Tab reaches last. It is created hidden, shown only through open() and never
// destroyed before its owner, so its controls keep their state and its position survives between openings.
// Subclasses add their own controls after this constructor has built the strips and the close button. GUI thread
// only.
class SecondaryWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecondaryWindow)

public:
    struct Strip {
        QRect geometry; // may reach past the window; the overhang is clipped
        QColor top;
        QColor bottom;
    };
    struct Frame {
        QSize size;
        QColor background;
        std::vector<Strip> strips; // created in order, under the close button
        int closeButtonX;          // the close button is 35 x 15 at (closeButtonX, 0)
    };

    static constexpr QSize kCloseButtonSize{35, 15};
    static constexpr int kStripHeight = 15;

    // The usual band of two 15-row strips: #C0C0C0 towards black, then black towards #C0C0C0.
    static std::vector<Strip> twoStripBand(int left, int width);

    SecondaryWindow(QWidget* owner, const Frame& frame);
    ~SecondaryWindow() override;

    // Shows the window modally and returns once it has been hidden again; an integer 0 hides it instead.
    // The owner takes no input meanwhile. An open() while already open only raises the window.
    void open(const QVariant& value = {});
    // Shows the animated cursor decoded at start-up over the window; an empty one leaves the default arrow.
    virtual void init(const AnimatedCursor::Animation& cursor);
    // Posts a request to hide the window; it is carried out when control is back in the event loop.
    void requestClose();

    bool isOpen() const { return m_loop != nullptr; }
    GradientButton& closeButton() { return *m_closeButton; }
    const std::vector<TitleStrip*>& strips() const { return m_strips; }

protected:
    // Runs just before the window is shown by open() (not for an integer 0).
    virtual void aboutToOpen() {}
    // Runs when open() is given an integer 0, just before the window is hidden.
    virtual void aboutToHideByOpen() {}

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_background;
    std::vector<TitleStrip*> m_strips;
    GradientButton* m_closeButton;
    std::unique_ptr<AnimatedCursor> m_cursor;
    QPointer<QEventLoop> m_loop;
    bool m_markFocusOnActivation = false; // opened from the keyboard, not yet active
};

} // namespace phonarix::ui
