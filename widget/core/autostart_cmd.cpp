/*
 * Wraps the given path in double quotes as it stands. get_autostart_cmd applies this to
 * platform::executable_path().
 */
#include "autostart_cmd.h"

#include "platform.h"

namespace orvane {

std::string autostart_cmd_for(const std::string& executable) {
    return '"' + executable + '"';
}

std::string get_autostart_cmd() {
    return autostart_cmd_for(platform::executable_path());
}

} // namespace orvane
