#pragma once

#include <QPointF>
#include <QPolygonF>

#include <vector>

namespace phonarix::windows {

// Splits a filled outline made of closed contours (holes included) into triangles under the non-zero winding rule,
// the rule font outlines are drawn with. Uses GLU's tessellator, which needs no rendering context. Returns three
// points per triangle, each triangle counter-clockwise in a y-up frame.
std::vector<QPointF> tessellate(const std::vector<QPolygonF>& contours);

} // namespace phonarix::windows
