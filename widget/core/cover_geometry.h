#pragma once

#include <QRect>

#include <vector>

namespace orvane {

// The bounding box of all screens' full geometries, every pixel included; 0, 0, 800 x 600
// when there is no screen.
QRect virtual_cover_geometry(const std::vector<QRect>& screens);

} // namespace orvane
