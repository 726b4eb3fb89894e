#pragma once
// Finding the newest widget release and its executable: plain logic over the file system.

#include <filesystem>
#include <optional>

namespace launcher {

std::optional<std::filesystem::path> _find_widget_folder(const std::filesystem::path& search_dir);

} // namespace launcher
