#pragma once

namespace phonarix::ui {
class SecondaryWindow;
}

namespace phonarix::windows {
class CablesWindow;
class CdaPanel;
class LinksWindow;
} // namespace phonarix::windows

namespace phonarix::app {

// The windows and the panel that the home view opens. The program builds them hidden at start-up; the main
// window is their Qt parent, so they live exactly as long as it does. One not built yet stays null: its topic
// button does nothing and it takes no Init.
struct SecondaryWindows {
    windows::CablesWindow* cables = nullptr;
    ui::SecondaryWindow* about = nullptr;
    windows::LinksWindow* links = nullptr;
    ui::SecondaryWindow* updater = nullptr;
    windows::CdaPanel* cda = nullptr;
};

} // namespace phonarix::app
