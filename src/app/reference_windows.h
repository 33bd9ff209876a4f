#pragma once

namespace phonarix::windows {
class CablesWindow;
class CdaPanel;
class LinksWindow;
} // namespace phonarix::windows

namespace phonarix::app {

class MainWindow;
class Views;

struct ReferenceWindows {
    windows::CablesWindow* cables;
    windows::LinksWindow* links;
    windows::CdaPanel* cda;
};

// Builds the Cables and Links windows and the CDA panel, owned by the main window, and wires them in: both
// windows are registered for Open and Init, a chosen cable becomes a topic request, and the views show and
// hide the CDA panel.
ReferenceWindows createReferenceWindows(MainWindow& window, Views& views);

} // namespace phonarix::app
