#pragma once

#include <string>

namespace orvane {

// The command a logon start runs: the given executable path between double quotes, so a path
// with blanks stays one program name. No arguments.
std::string autostart_cmd_for(const std::string& executable);

// The command for the running executable (its full native path, quoted).
std::string get_autostart_cmd();

} // namespace orvane
