#pragma once

class QAbstractScrollArea;

namespace phonarix::app {

// The frame the document viewer and the FAQ box share: over the whole content area, sunken, grey with black
// text, a vertical scroll bar always and a horizontal one never (their lines wrap at the box's width). Hidden
// until its view is shown.
void setUpContentBox(QAbstractScrollArea& box);

} // namespace phonarix::app
