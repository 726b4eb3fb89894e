// Win32 implementation of the platform layer.
#include "platform.h"

namespace platform {

void set_app_user_model_id(const std::string&) {}
void force_topmost(std::uintptr_t) {}
std::string executable_path() {
    return {};
}
std::string native_line_ending() {
    return "\r\n";
}
std::string system_proxy_for(const std::string&) {
    return {};
}

} // namespace platform
