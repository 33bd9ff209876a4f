#include "ui/widgets/secondary_window.h"

#include "ui/services/fonts.h"
#include "ui/services/look.h"
#include "ui/widgets/animated_cursor.h"
#include "ui/widgets/command_value.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/title_strip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QPainter>

namespace phonarix::ui {

namespace {

constexpr QColor kBlack{0x00, 0x00, 0x00};

} // namespace

std::vector<SecondaryWindow::Strip> SecondaryWindow::twoStripBand(int left, int width) {
    return {{QRect(left, 0, width, kStripHeight), look::kWindowGrey, kBlack},
            {QRect(left, kStripHeight, width, kStripHeight), kBlack, look::kWindowGrey}};
}

// A tool window with its owner as parent: the window manager keeps it above the owner and leaves it off the
// taskbar. Window modality blocks input to the owner only while it is shown.
SecondaryWindow::SecondaryWindow(QWidget* owner, const Frame& frame)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_background(frame.background) {
    setWindowTitle(QStringLiteral("Form"));
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    setWindowModality(Qt::WindowModal);
    setFixedSize(frame.size);
    setFont(look::standardFont());
    setAttribute(Qt::WA_OpaquePaintEvent);

    for (const Strip& strip : frame.strips) {
        m_strips.push_back(new TitleStrip(this, strip.geometry, strip.top, strip.bottom));
    }
    m_closeButton = new GradientButton(this, QRect(QPoint(frame.closeButtonX, 0), kCloseButtonSize),
                                       QStringLiteral("X"), uiFont(QStringLiteral("Comic Sans MS"), 14, true, true),
                                       QStringLiteral("Закрыть"), {}, GradientButton::closeLook());
    m_closeButton->setAccessibleName(m_closeButton->toolTip()); // its caption is a symbol
    connect(m_closeButton, &GradientButton::clicked, this, &SecondaryWindow::requestClose);
    m_closeButton->addShortcut(QKeySequence(Qt::Key_Escape));
}

SecondaryWindow::~SecondaryWindow() {
    if (m_loop) {
        m_loop->quit();
    }
}

void SecondaryWindow::open(const QVariant& value) {
    if (isIntegerZero(value)) {
        aboutToHideByOpen();
        hide();
        return;
    }
    if (m_loop) {
        raise();
        activateWindow();
        return;
    }
    aboutToOpen();
    // The first time, the window's own controls come before the close button, which Qt would otherwise focus as
    // the first control made.
    if (focusWidget() == nullptr) {
        if (QWidget* first = nextInTabOrder(*this, {m_closeButton}, true)) {
            first->setFocus(Qt::OtherFocusReason);
        }
    }
    // Opened from the keyboard (the button that opens it shows its focus mark), the window shows where its focus
    // is once active; opened with the mouse, it shows no mark (a hidden button forgets its mark).
    const auto* opener = qobject_cast<const GradientButton*>(QApplication::focusWidget());
    m_markFocusOnActivation = opener != nullptr && opener->showsFocusMark();
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    m_loop = &loop;
    // The window may already be gone again (hidden by aboutToOpen's consequences or a queued request).
    if (isVisible()) {
        loop.exec(QEventLoop::DialogExec);
    }
}

void SecondaryWindow::init(const AnimatedCursor::Animation& animation) {
    if (auto cursor = AnimatedCursor::attachedTo(this, animation)) {
        m_cursor = std::move(cursor);
    }
}

void SecondaryWindow::requestClose() {
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void SecondaryWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    requestClose();
}

bool SecondaryWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_markFocusOnActivation) {
        m_markFocusOnActivation = false;
        // Qt gives the focus back only after this event, for the window's activation; it comes from the keyboard.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QWidget* focus = focusWidget(); focus != nullptr && isActiveWindow()) {
                    focus->clearFocus();
                    focus->setFocus(Qt::ShortcutFocusReason);
                }
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

bool SecondaryWindow::focusNextPrevChild(bool next) {
    // The subclass's controls come after the close button was made; Tab reaches them first.
    return focusNextInTabOrder(*this, {m_closeButton}, next);
}

void SecondaryWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide by the window system (say, the owner minimised) does not end the modal state; only ours does.
    if (!event->spontaneous() && m_loop) {
        m_loop->quit();
    }
}

} // namespace phonarix::ui
