#include "platform.h"

namespace platform {

std::pair<bool, std::string> set_autostart(bool, const std::string&, const std::string&) {
    return {true, {}};
}

} // namespace platform
