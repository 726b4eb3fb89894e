#pragma once

#include <QWidget>

// A nearly opaque black window over the whole virtual desktop while the main window is built
// and first shown: it hides the grey caption stub Windows may flash at a place of its choosing.
class StartupCover : public QWidget {
public:
    StartupCover(int x, int y, int w, int h, double opacity = 0.96);
};

// The bounding box of all screens, as x, y, w, h.
QRect _get_virtual_cover_geometry();

// Puts the window at the top of the topmost band without moving or activating it.
void _win_force_topmost(WId hwnd);

// Sets the process's application user model id; failures are ignored.
void set_windows_appusermodelid();
