#pragma once

#include "app/close_fade.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QWidget;

namespace phonarix::app {

// Close (fade, then quit), Minimise (to the taskbar), Hide to tray and Restore for the main window.
class WindowCommands : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowCommands)
public:
    static constexpr int kTrayTipLimit = 63;

    WindowCommands(QWidget* window, const QIcon& icon);

    void close();
    void minimise();
    void hideToTray();
    void restore();

    bool inTray() const { return m_inTray; }
    CloseFade& fade() { return m_fade; }
    // The icon is made on first use: setting up the notification area costs start-up time.
    QSystemTrayIcon& trayIcon();

    // The two tooltip lines, cut to what the notification area takes.
    static QString trayToolTip();

    // Where no notification area exists, hiding to it would strand the user: minimise instead.
    // Tests may force either answer.
    void setTrayAvailableOverride(std::optional<bool> available) { m_trayOverride = available; }

    // The window reports its minimised state: a minimise that did not come from Minimise (the
    // system's own command) sends the program to the tray instead.
    void windowMinimisedChanged(bool minimised);

signals:
    // Emitted when the fade has ended; the program quits on it.
    void closed();

private:
    bool trayAvailable() const;

    QWidget* m_window;
    CloseFade m_fade;
    QIcon m_icon;
    QSystemTrayIcon* m_tray = nullptr;
    std::optional<bool> m_trayOverride;
    bool m_inTray = false;
    bool m_ownMinimise = false; // set by Minimise until the window is back from the taskbar
};

} // namespace phonarix::app
