/*
 * Forwards the windows' platform calls, turning a Qt window id into the integer handle the layer
 * takes.
 */
#include "platform_adapters.h"

#include "constants.h"
#include "platform.h"

#include <cstdint>

namespace ui {

void _win_force_topmost(WId hwnd) {
    platform::force_topmost(static_cast<std::uintptr_t>(hwnd));
}

void set_windows_appusermodelid() {
    platform::set_app_user_model_id(orvane::APPUSERMODELID);
}

} // namespace ui
