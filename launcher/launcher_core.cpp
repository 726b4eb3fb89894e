#include "launcher_core.h"

namespace launcher {

std::optional<std::filesystem::path> _find_widget_folder(const std::filesystem::path&) {
    return std::nullopt;
}

} // namespace launcher
