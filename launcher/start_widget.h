#pragma once
// Starting the widget executable, the one step of the launcher besides the message box that
// needs the system: detached, in its own folder, without arguments and without a console.

#include "launcher_core.h"

#include <optional>

namespace launcher {

// Starts exe and does not wait for it. No value on success, else the system's description of
// the failure, with the executable's path in the places where the system's message names it.
std::optional<native_string> _start_detached(const fs::path& exe);

} // namespace launcher
