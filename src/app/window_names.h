#pragma once

#include "app/secondary_windows.h"

namespace phonarix::app {

// Names each secondary window and the CDA panel for screen readers after the topic button that opens it (their
// window titles are the same placeholder for all, never shown): the button's caption, its tooltip as description.
void nameAfterTopics(const SecondaryWindows& windows);

} // namespace phonarix::app
