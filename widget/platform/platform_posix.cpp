// Stand-ins for systems other than Windows: the cosmetic calls do nothing.
#include "platform.h"

#include <climits>
#include <unistd.h>

namespace platform {

void set_app_user_model_id(const std::string&) {}

void force_topmost(std::uintptr_t) {}

std::string executable_path() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string native_line_ending() {
    return "\n";
}

std::string system_proxy_for(const std::string&) {
    return {};
}

} // namespace platform
