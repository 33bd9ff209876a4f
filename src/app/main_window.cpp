#include "app/main_window.h"

#include "app/main_window_layout.h"
#include "app/native_shape.h"
#include "app/screen_skin.h"
#include "app/window_commands.h"
#include "app/window_menu.h"
#include "raw_images.h"
#include "ui/services/builtin_texts.h"
#include "ui/services/fonts.h"
#include "ui/services/look.h"
#include "ui/widgets/gradient_button.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/title_strip.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QWindowStateChangeEvent>

namespace phonarix::app {

namespace {
enum MenuItem { HideToTray = 0, Minimise = 1, Search = 5 };
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_joint(QColor(layout::kJointActive)) {
    setWindowTitle(QStringLiteral("Universal Phonarix"));
    // Both drawings: the desktop takes the size it shows best (a 2x task switcher the larger one).
    QIcon icon(QPixmap::fromImage(resources::iconImage()));
    QPixmap largeIcon = QPixmap::fromImage(resources::iconImage(2));
    largeIcon.setDevicePixelRatio(1);
    icon.addPixmap(largeIcon);
    setWindowIcon(icon);
    setFixedSize(layout::kWindowSize);
    setFont(ui::look::standardFont());
    setAutoFillBackground(false);
    fitSkinToScreen();

    m_commands = new WindowCommands(this, windowIcon());

    buildStrips();
    buildCaptionButtons();

    // The window menu from the keyboard, as other desktops open theirs. Where the window manager takes Alt+Space
    // for its own menu, the key never reaches the program.
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this, [this] { showWindowMenu(windowMenuKeyPosition()); });
    // Nothing shows the focus until Tab brings it to the first control: the window holds it itself.
    setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildStrips() {
    m_upperStrip = new ui::TitleStrip(this, layout::kUpperStrip, ui::look::kWindowGrey, m_joint);
    m_lowerStrip = new ui::TitleStrip(this, layout::kLowerStrip, m_joint, QColor(layout::kStripBottom));
    for (ui::TitleStrip* strip : {m_upperStrip, m_lowerStrip}) {
        connect(strip, &ui::TitleStrip::rightReleased, this, &MainWindow::showWindowMenu);
        connect(strip, &ui::TitleStrip::doubleClicked, m_commands, &WindowCommands::minimise);
    }
}

void MainWindow::buildCaptionButtons() {
    const QString comic = QStringLiteral("Comic Sans MS");
    m_trayButton =
        new ui::GradientButton(this, layout::kTrayButton, QStringLiteral("tray"), ui::uiFont(comic, 11, true, true),
                               QStringLiteral("Свернуть в трей"), {}, ui::GradientButton::minimiseLook());
    m_minimiseButton = new ui::GradientButton(this, layout::kMinimiseButton, QStringLiteral("_"),
                                              ui::uiFont(QStringLiteral("Arial"), 14, true), QStringLiteral("Свернуть"),
                                              {}, ui::GradientButton::minimiseLook());
    m_closeButton =
        new ui::GradientButton(this, layout::kCloseButton, QStringLiteral("X"), ui::uiFont(comic, 14, true, true),
                               QStringLiteral("Закрыть"), {}, ui::GradientButton::closeLook());
    // Their captions are symbols: a screen reader says what they do.
    for (ui::GradientButton* button : {m_trayButton, m_minimiseButton, m_closeButton}) {
        button->setAccessibleName(button->toolTip());
    }
    connect(m_trayButton, &ui::GradientButton::clicked, m_commands, &WindowCommands::hideToTray);
    connect(m_minimiseButton, &ui::GradientButton::clicked, m_commands, &WindowCommands::minimise);
    connect(m_closeButton, &ui::GradientButton::clicked, m_commands, &WindowCommands::close);
}

void MainWindow::centreOnScreen() {
    move(ui::look::centredOnScreen(this, layout::kWindowSize));
}

WindowMenu& MainWindow::windowMenu() {
    // Built on first use: nothing on the way to the first painted window needs it.
    if (m_menu == nullptr) {
        // The built-in items, then search below a separator.
        m_menu = new WindowMenu(ui::builtinLines(QStringLiteral("str2_window_menu.txt"))
                                    << QStringLiteral("-") << QStringLiteral("Поиск…"),
                                this);
        connect(m_menu, &WindowMenu::chosen, this, [this](int index) {
            if (index == Search) {
                emit searchRequested();
            } else if (index == HideToTray) {
                m_commands->hideToTray();
            } else if (index == Minimise) {
                m_commands->minimise();
            } else {
                m_commands->close();
            }
        });
    }
    return *m_menu;
}

void MainWindow::showWindowMenu(const QPoint& globalPos) {
    raise();
    activateWindow();
    windowMenu().popup(globalPos);
}

QPoint MainWindow::windowMenuKeyPosition() const {
    return m_lowerStrip->mapToGlobal(QPoint(0, m_lowerStrip->height()));
}

bool MainWindow::focusNextPrevChild(bool next) {
    // The program puts its controls on the window after the caption buttons: Tab reaches these last.
    return ui::focusNextInTabOrder(*this, {m_trayButton, m_minimiseButton, m_closeButton}, next);
}

void MainWindow::setJointColour(const QColor& joint) {
    if (joint == m_joint) {
        return;
    }
    m_joint = joint;
    m_upperStrip->setColours(ui::look::kWindowGrey, joint);
    m_lowerStrip->setColours(joint, QColor(layout::kStripBottom));
}

void MainWindow::fitSkinToScreen() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == m_skinRatio) {
        return;
    }
    m_skinRatio = ratio;
    ScreenSkin skin = screenSkin(ratio, nativeShapeAvailable());
    m_skin = std::move(skin.picture);
    if (skin.inScreenPixels) {
        clearMask(); // Qt would put a widget mask back over the native shape
        m_screenOutline = std::move(skin.outline);
        setNativeShape(*this, m_screenOutline); // not yet made: the window's creation sets it
    } else {
        m_screenOutline = QRegion();
        setMask(skin.outline);
    }
    update();
}

bool MainWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WinIdChange:
        // The native window is new: it takes the outline now, at the ratio of the screen it was made on.
        fitSkinToScreen();
        if (!m_screenOutline.isEmpty()) {
            setNativeShape(*this, m_screenOutline);
        }
        break;
    case QEvent::ScreenChangeInternal:
        fitSkinToScreen();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawImage(0, 0, m_skin);
}

void MainWindow::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ActivationChange:
        setJointColour(QColor(isActiveWindow() ? layout::kJointActive : layout::kJointInactive));
        break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool minimised = windowState() & Qt::WindowMinimized;
        if (minimised != bool(change->oldState() & Qt::WindowMinimized)) {
            m_commands->windowMinimisedChanged(minimised);
        }
        break;
    }
    default:
        break;
    }
    QWidget::changeEvent(event);
}

} // namespace phonarix::app
