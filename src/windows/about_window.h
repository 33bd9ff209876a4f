#pragma once

#include "ui/widgets/secondary_window.h"

namespace phonarix::windows {

class AuthorLine;
class SitesPanel;
class TitleView;

// The About window: the tumbling title, the popular sites and the drifting author line on black, under one
// grey-to-black title strip. Nothing in it works while it is hidden; its animations go on where they stopped.
class AboutWindow : public ui::SecondaryWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindow)

public:
    static constexpr QSize kSize{400, 396};
    static constexpr QRect kPicture{80, 30, 235, 235};

    explicit AboutWindow(QWidget* owner);
    ~AboutWindow() override;

    // The picture is made on first use (the first opening, in the program): an OpenGL widget anywhere under the
    // main window at start-up would have Qt put the main window itself on screen through OpenGL, which costs
    // start-up time and memory for a window the user may never open.
    TitleView& title();
    SitesPanel& sitesPanel() { return *m_sites; }
    AuthorLine& authorLine() { return *m_author; }

protected:
    void aboutToOpen() override;

private:
    void closeByButton();

    TitleView* m_title = nullptr;
    SitesPanel* m_sites;
    AuthorLine* m_author;
};

} // namespace phonarix::windows
