#pragma once
// The platform layer's calls in the windows' own terms.

#include <qwindowdefs.h>

namespace ui {

// Puts the window at the top of the topmost band without moving or activating it.
void _win_force_topmost(WId hwnd);

// Sets the process's application user model id; failures are ignored.
void set_windows_appusermodelid();

} // namespace ui
