#include "ui/widgets/gradient_button.h"

#include "ui/services/look.h"
#include "ui/services/system_colours.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <cmath>
#include <cstdlib>

namespace phonarix::ui {

namespace {

using Face = GradientButton::Face;
using Fill = Face::Fill;

constexpr QColor kBlack{0x00, 0x00, 0x00};
constexpr QColor kWhite{0xFF, 0xFF, 0xFF};
constexpr QColor kGrey{0x80, 0x80, 0x80};
constexpr QColor kSilverGrey{0xA0, 0xA0, 0xA4};
constexpr QColor kSkyBlue{0xA6, 0xCA, 0xF0};

Face disabledFace() {
    return {Fill::Diagonal, kWhite, kGrey, kSilverGrey, kGrey, kWhite, 1};
}

bool isPressKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A widget that takes typed text (a field, an editable box) has input methods turned on; a read-only box has not.
bool typingInto(const QWidget* widget) {
    return widget != nullptr && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

int mix(int from, int to, double t) {
    return static_cast<int>(std::lround(from + (to - from) * t));
}

QColor mix(const QColor& from, const QColor& to, double t) {
    return QColor(mix(from.red(), to.red(), t), mix(from.green(), to.green(), t), mix(from.blue(), to.blue(), t));
}

// Colours move linearly from one face to the other; fill and shift take the new face's value at once.
Face blend(const Face& from, const Face& to, double t) {
    return {to.fill,
            mix(from.edge, to.edge, t),
            mix(from.centre, to.centre, t),
            mix(from.border, to.border, t),
            mix(from.caption, to.caption, t),
            mix(from.shadow, to.shadow, t),
            to.shift};
}

void paintFill(QPainter& painter, const QRect& area, const Face& face) {
    if (face.fill == Fill::Diagonal) {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, face.edge);
        gradient.setColorAt(1, face.centre);
        painter.fillRect(area, gradient);
        return;
    }
    const double middle = (area.height() - 1) / 2.0;
    for (int y = 0; y < area.height(); ++y) {
        const double towardsEdge = middle > 0 ? std::abs(y - middle) / middle : 0.0;
        painter.fillRect(QRect(area.left(), area.top() + y, area.width(), 1), mix(face.centre, face.edge, towardsEdge));
    }
}

} // namespace

GradientButton::Look GradientButton::standardLook() {
    const QColor captionText = captionTextColour();
    return {
        {Fill::MirroredVertical, kGrey, kWhite, kSilverGrey, kBlack, kWhite, 0},
        {Fill::MirroredVertical, captionText, kSkyBlue, kGrey, kBlack, kGrey, 1},
        {Fill::MirroredVertical, captionText, kSkyBlue, kSilverGrey, kBlack, kGrey, -1},
        disabledFace(),
    };
}

GradientButton::Look GradientButton::closeLook() {
    return {
        {Fill::MirroredVertical, look::kWindowGrey, QColor(0x3B, 0x3B, 0x3B), kGrey, kBlack, kBlack, 0},
        {Fill::MirroredVertical, kWhite, QColor(0xFF, 0x00, 0x00), kGrey, kBlack, kGrey, 1},
        {Fill::MirroredVertical, QColor(0xCA, 0x00, 0x05), QColor(0xFF, 0x66, 0x6A), kSilverGrey, kBlack, kGrey, 0},
        disabledFace(),
    };
}

GradientButton::Look GradientButton::minimiseLook() {
    Look look = closeLook();
    look.over.edge = QColor(0x00, 0xFF, 0xFF);
    look.over.centre = QColor(0x00, 0x00, 0x80);
    look.pressed.edge = QColor(0x00, 0x00, 0x80);
    look.pressed.centre = QColor(0x0D, 0x7E, 0x88);
    return look;
}

GradientButton::GradientButton(QWidget* parent, const QRect& geometry, const QString& caption, const QFont& font,
                               const QString& toolTip, const QVariant& value, const Look& look)
    : QWidget(parent), m_caption(caption), m_value(value), m_look(look), m_outer(buttonFaceColour()) {
    setGeometry(geometry);
    setFont(font);
    if (!toolTip.isEmpty()) {
        setToolTip(toolTip);
    }
    // Focus comes from Tab and from left and right presses (handled below), never from the wheel.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_blendTimer.setInterval(kBlendIntervalMs);
    connect(&m_blendTimer, &QTimer::timeout, this, &GradientButton::blendTick);
    m_shown = currentTargetFace();
    m_from = m_shown;
}

void GradientButton::setRoundedCorners(const QSize& ellipse, const QColor& outer) {
    m_ellipse = ellipse;
    m_outer = outer;
    update();
}

void GradientButton::setLook(const Look& look) {
    m_look = look;
    stateChanged();
}

GradientButton::State GradientButton::state() const {
    if (!isEnabled()) {
        return State::Disabled;
    }
    if (m_mouseDown || m_keyDown != 0) {
        return State::Pressed;
    }
    return m_hover ? State::Over : State::Normal;
}

GradientButton::Face GradientButton::currentTargetFace() const {
    switch (state()) {
    case State::Disabled:
        return m_look.disabled;
    case State::Pressed:
        return m_look.pressed;
    case State::Over:
        return m_look.over;
    case State::Normal:
        break;
    }
    return m_look.normal;
}

void GradientButton::setBlendSteps(int steps) {
    m_blendSteps = std::max(0, steps);
    stateChanged();
}

void GradientButton::stateChanged() {
    const Face target = currentTargetFace();
    if (target == m_shown) {
        m_blendTimer.stop();
        return;
    }
    m_from = m_shown;
    m_blendStep = 0;
    if (m_blendSteps == 0) {
        m_shown = target;
        m_blendTimer.stop();
    } else {
        m_blendTimer.start();
    }
    update();
}

void GradientButton::blendTick() {
    const Face target = currentTargetFace();
    ++m_blendStep;
    if (m_blendStep >= m_blendSteps) {
        m_shown = target;
        m_blendTimer.stop();
    } else {
        m_shown = blend(m_from, target, static_cast<double>(m_blendStep) / m_blendSteps);
    }
    update();
}

void GradientButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const bool rounded = !m_ellipse.isEmpty();
    if (rounded) {
        painter.fillRect(area, m_outer);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(area), m_ellipse.width() / 2.0, m_ellipse.height() / 2.0);
        painter.setClipPath(outline);
        paintFill(painter, area, m_shown);
        // A two-pixel pen centred on the outline, clipped to it, leaves the one-pixel border inside.
        painter.setPen(QPen(m_shown.border, 2));
        painter.drawPath(outline);
        painter.setClipping(false);
    } else {
        paintFill(painter, area, m_shown);
        painter.setPen(m_shown.border);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    painter.setFont(font());
    const QPoint origin = captionOrigin(area);
    painter.setPen(m_shown.shadow);
    painter.drawText(origin + QPoint(m_shown.shift, m_shown.shift), m_caption);
    painter.setPen(m_shown.caption);
    painter.drawText(origin, m_caption);
    if (showsFocusMark()) {
        paintFocusMark(painter);
    }
}

bool GradientButton::showsFocusMark() const {
    return m_keyboardFocus && hasFocus();
}

void GradientButton::paintFocusMark(QPainter& painter) const {
    // The classic focus rectangle: every other pixel of a one-pixel outline a little inside the border.
    const int inset = height() >= 20 ? 3 : 2;
    const QRect mark = rect().adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_shown.caption);
    const auto dot = [&painter](int x, int y) {
        if ((x + y) % 2 == 0) {
            painter.drawPoint(x, y);
        }
    };
    for (int x = mark.left(); x <= mark.right(); ++x) {
        dot(x, mark.top());
        dot(x, mark.bottom());
    }
    for (int y = mark.top() + 1; y < mark.bottom(); ++y) {
        dot(mark.left(), y);
        dot(mark.right(), y);
    }
}

void GradientButton::addShortcut(const QKeySequence& key) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!typingInto(QApplication::focusWidget())) {
            click(true);
        }
    });
}

void GradientButton::click(bool byKeyboard) {
    m_clickByKeyboard = byKeyboard;
    emit clicked(m_value);
}

QPoint GradientButton::captionOrigin(const QRect& area) const {
    const QFontMetrics metrics(font());
    const int x = area.left() + (area.width() - metrics.horizontalAdvance(m_caption)) / 2;
    if (metrics.height() <= area.height()) {
        return {x, area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent()};
    }
    // The font's cell is taller than the button (the small caption buttons): centre the ink instead, so
    // a glyph that sits low, such as "_", stays in view.
    const QRect ink = metrics.tightBoundingRect(m_caption);
    return {x, area.top() + (area.height() - ink.height()) / 2 - ink.top()};
}

void GradientButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        if (m_keyboardFocus) {
            m_keyboardFocus = false; // already focused: no focus event; the mouse takes the mark away all the same
            update();
        }
    }
    if (event->button() == Qt::LeftButton) {
        m_mouseDown = true;
        stateChanged();
    }
    event->accept();
}

void GradientButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_mouseDown) {
        return;
    }
    m_mouseDown = false;
    m_hover = rect().contains(event->position().toPoint());
    stateChanged();
    if (m_hover) {
        click(false);
    }
}

void GradientButton::mouseMoveEvent(QMouseEvent* event) {
    // While the button holds the mouse, enter and leave are not reported; follow the pointer here.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_hover) {
        m_hover = inside;
        stateChanged();
    }
}

void GradientButton::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && m_keyDown == 0) {
        m_keyDown = event->key();
        stateChanged();
    }
}

void GradientButton::keyReleaseEvent(QKeyEvent* event) {
    if (!isPressKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat() || event->key() != m_keyDown) {
        return;
    }
    m_keyDown = 0;
    stateChanged();
    click(true);
}

void GradientButton::focusInEvent(QFocusEvent* event) {
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardFocus = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break; // the focus comes back as it was before the window or a popup took it
    default:
        m_keyboardFocus = false;
        break;
    }
    update();
    QWidget::focusInEvent(event);
}

void GradientButton::enterEvent(QEnterEvent*) {
    m_hover = true;
    stateChanged();
}

void GradientButton::leaveEvent(QEvent*) {
    m_hover = false;
    stateChanged();
}

void GradientButton::focusOutEvent(QFocusEvent* event) {
    m_keyDown = 0;
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
        m_keyboardFocus = false;
    }
    update();
    stateChanged();
    QWidget::focusOutEvent(event);
}

void GradientButton::hideEvent(QHideEvent* event) {
    // A hidden button gets no leave or release; come back in the normal face, and without the focus mark.
    m_keyboardFocus = false;
    m_hover = false;
    m_mouseDown = false;
    m_keyDown = 0;
    m_shown = currentTargetFace();
    m_blendTimer.stop();
    QWidget::hideEvent(event);
}

void GradientButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        stateChanged();
    }
    QWidget::changeEvent(event);
}

} // namespace phonarix::ui
