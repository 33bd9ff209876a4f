#pragma once

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class QPainter;

namespace phonarix::ui {

// The program's self-drawn push button. It paints one of four faces by its state (normal, mouse over, pressed,
// disabled), blending from the face it shows to the new one over a few ticks of a 40 ms timer; the timer runs only
// while a blend is under way. A left release over the button after a left press on it, or a Space or Enter release
// after a press of the same key while focused, emits clicked() once with the button's fixed value. A left or right
// press focuses it, and so do Tab and Shift+Tab. Focus that came from the keyboard (Tab, Shift+Tab, a shortcut) is
// shown by a dotted rectangle inside the border; focus from the mouse shows nothing.
class GradientButton : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GradientButton)

public:
    struct Face {
        // MirroredVertical: edge colour at the top and bottom rows, centre colour at the middle row.
        // Diagonal: edge colour at the top-left corner to centre colour at the bottom-right corner.
        enum class Fill { MirroredVertical, Diagonal };
        Fill fill = Fill::MirroredVertical;
        QColor edge, centre, border, caption, shadow;
        int shift = 0; // the caption's shadow copy is drawn this many pixels right and down (negative: left and up)

        bool operator==(const Face&) const = default;
    };

    struct Look {
        Face normal, over, pressed, disabled;
    };

    enum class State { Normal, Over, Pressed, Disabled };

    static Look standardLook();
    static Look closeLook();
    static Look minimiseLook();

    static constexpr int kBlendIntervalMs = 40;
    static constexpr int kDefaultBlendSteps = 4;

    GradientButton(QWidget* parent, const QRect& geometry, const QString& caption, const QFont& font,
                   const QString& toolTip = {}, const QVariant& value = {}, const Look& look = standardLook());

    // Rounds the outline with the given ellipse (width and height of the rounding); pixels outside it are painted
    // in the outer colour. An empty size gives square corners again.
    void setRoundedCorners(const QSize& ellipse, const QColor& outer);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    QString caption() const { return m_caption; }
    QVariant value() const { return m_value; }

    State state() const;
    // The face the button is heading for and the one it paints right now (equal once a blend has finished).
    Face currentTargetFace() const;
    Face displayedFace() const { return m_shown; }
    bool isBlending() const { return m_blendTimer.isActive(); }
    // Ticks a face change takes; 0 switches at once.
    void setBlendSteps(int steps);
    int blendSteps() const { return m_blendSteps; }

    // A key that clicks the button from anywhere in its window while the button is shown, except while a text
    // field has the focus (the field keeps the keys it uses for editing).
    void addShortcut(const QKeySequence& key);
    // Whether the dotted focus mark is painted now.
    bool showsFocusMark() const;
    // Whether the last click came from the keyboard (a key on the focused button or a shortcut).
    bool lastClickByKeyboard() const { return m_clickByKeyboard; }

signals:
    void clicked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void stateChanged();
    // Baseline origin of the caption within `area`.
    QPoint captionOrigin(const QRect& area) const;
    void blendTick();
    void click(bool byKeyboard);
    void paintFocusMark(QPainter& painter) const;

    QString m_caption;
    QVariant m_value;
    Look m_look;
    QSize m_ellipse;
    QColor m_outer;

    bool m_hover = false;
    bool m_mouseDown = false;
    int m_keyDown = 0;            // Space or Enter, pressed while focused and not yet released
    bool m_keyboardFocus = false; // the focus came from the keyboard: the mark shows while it lasts
    bool m_clickByKeyboard = false;

    Face m_from;  // the face shown when the current blend began
    Face m_shown; // the face painted now
    int m_blendStep = 0;
    int m_blendSteps = kDefaultBlendSteps;
    QTimer m_blendTimer;
};

} // namespace phonarix::ui
