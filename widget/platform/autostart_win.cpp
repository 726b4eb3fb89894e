// The Run-key value that starts the widget at logon.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform.h"
#include "platform_win_detail.h"

#include <limits>

namespace platform {

namespace detail {

std::pair<bool, std::string> set_run_value(const std::wstring& key_path, bool enabled,
                                           const std::string& app_name,
                                           const std::string& target_cmd) {
    // The key is only opened: a missing Run key is a broken profile, not ours to create.
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_SET_VALUE, &key);
    if (rc != ERROR_SUCCESS)
        return {false, windows_failure("RegOpenKeyExW", static_cast<unsigned long>(rc))};

    const std::wstring name = wide(app_name);
    const char* what = nullptr;
    if (enabled) {
        what = "RegSetValueExW";
        const std::wstring data = wide(target_cmd);
        const std::size_t bytes = (data.size() + 1) * sizeof(wchar_t);
        rc = bytes > std::numeric_limits<DWORD>::max()
                 ? ERROR_INVALID_PARAMETER
                 : RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>(bytes));
    } else {
        what = "RegDeleteValueW";
        rc = RegDeleteValueW(key, name.c_str());
        // Nothing to delete is what was asked for.
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return {false, windows_failure(what, static_cast<unsigned long>(rc))};
    return {true, {}};
}

} // namespace detail

std::pair<bool, std::string> set_autostart(bool enabled, const std::string& app_name,
                                           const std::string& target_cmd) {
    return detail::set_run_value(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", enabled,
                                 app_name, target_cmd);
}

} // namespace platform
