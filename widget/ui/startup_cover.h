#pragma once

#include <QWidget>

namespace ui {

// A nearly opaque black window over the whole virtual desktop while the main window is built
// and first shown: it hides the grey caption stub Windows may flash at a place of its choosing.
class StartupCover : public QWidget {
public:
    StartupCover(int x, int y, int w, int h, double opacity = 0.96);
};

// The bounding box of all screens, as x, y, w, h.
QRect _get_virtual_cover_geometry();

} // namespace ui
