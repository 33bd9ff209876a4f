#pragma once

#include "ui/widgets/secondary_window.h"

#include <QTimer>

namespace phonarix::windows {

class AuthorLine;
class SitesPanel;
class TitleView;

// The About window: the tumbling title, the popular sites and the drifting author line on black, under one
// grey-to-black title strip. The window itself is raster; only the title's picture is an OpenGL window of its
// own, embedded at kPicture. A 33 ms frame timer moves the title and the author line on together; it runs only
// while the window is shown, whatever showed or hid it, and the animations go on from where they stopped.
class AboutWindow : public ui::SecondaryWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindow)

public:
    static constexpr QSize kSize{400, 396};
    static constexpr QRect kPicture{80, 30, 235, 235};
    static constexpr int kFrameIntervalMs = 33;

    explicit AboutWindow(QWidget* owner);
    ~AboutWindow() override;

    // The picture, made on first use (the first opening, in the program): made at start-up, asking the display
    // for OpenGL (a trial context, and on a software renderer its threads) would cost start-up time and memory for
    // a window the user may never open. Null where the display has no OpenGL: the picture area then stays black.
    TitleView* title();
    SitesPanel& sitesPanel() { return *m_sites; }
    AuthorLine& authorLine() { return *m_author; }

    bool animating() const { return m_frameTimer.isActive(); }
    // One tick of the frame timer. Public so that tests can step.
    void frameTick();

protected:
    void aboutToOpen() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void closeByButton();

    TitleView* m_title = nullptr; // owned by its container, a child widget at kPicture
    SitesPanel* m_sites;
    AuthorLine* m_author;
    QTimer m_frameTimer;
};

} // namespace phonarix::windows
