#pragma once
// Pieces of the Windows implementation that its tests reach directly: the registry write with an
// injectable key path, and the reading of the system's proxy list. Windows builds only.

#include <string>
#include <utility>

namespace platform::detail {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& text);

// "<what> failed: <the system's text> (code N)".
std::string windows_failure(const char* what, unsigned long code);

// set_autostart on the key key_path below HKEY_CURRENT_USER.
std::pair<bool, std::string> set_run_value(const std::wstring& key_path, bool enabled,
                                           const std::string& app_name,
                                           const std::string& target_cmd);

// The proxy for an HTTPS request to host, from the system's manual proxy list (for example
// "proxy:8080" or "http=a:80;https=b:443") and its bypass list (";"-separated host patterns with
// "*", and "<local>" for names without a dot). "" for a direct connection.
std::string https_proxy_from_lists(const std::wstring& proxy_list, const std::wstring& bypass_list,
                                   const std::string& host);

// The host of an absolute URL, without user information or port.
std::string url_host(const std::string& url);

} // namespace platform::detail
