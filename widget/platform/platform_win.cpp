// Win32 implementation of the platform layer. The two cosmetic calls are bound by name at run
// time, so a system without them (or with a stub) only loses the effect, never the start.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winhttp.h>

#include "platform.h"
#include "platform_win_detail.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace platform {

namespace {

template <class Fn> Fn bound_function(HMODULE module, const char* name) {
    if (!module)
        return nullptr;
    // GetProcAddress hands out a generic function pointer; going through a pointer to a function
    // without parameters is the conversion the compilers accept without complaint.
    using Plain = void (*)();
    return reinterpret_cast<Fn>(reinterpret_cast<Plain>(GetProcAddress(module, name)));
}

HMODULE system_library(const wchar_t* name) {
    if (HMODULE loaded = GetModuleHandleW(name))
        return loaded;
    return LoadLibraryW(name);
}

// Host names and scheme names compare in ASCII case only, whatever the C library's locale.
// This layer lies below core, whose lower_ascii the rest of the program uses.
std::string lower_ascii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool wildcard_match(const std::string& text, const std::string& pattern) {
    std::size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The entries of a proxy or bypass list, which Windows separates by ";" or white space.
std::vector<std::string> list_entries(const std::wstring& list) {
    std::vector<std::string> out;
    std::string current;
    for (const char c : detail::utf8(list)) {
        if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

} // namespace

namespace detail {

std::wstring wide(const std::string& utf8_text) {
    if (utf8_text.empty())
        return {};
    const int size = static_cast<int>(std::min<std::size_t>(utf8_text.size(), INT_MAX));
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), size, out.data(), n);
    return out;
}

std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string windows_failure(const char* what, unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer ? utf8(std::wstring(buffer, n)) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.empty())
        text = "unknown error";
    return std::string(what) + " failed: " + text + " (code " + std::to_string(code) + ")";
}

std::string url_host(const std::string& url) {
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    if (!authority.empty() && authority.front() == '[')
        return lower_ascii(authority.substr(0, authority.find(']') + 1));
    return lower_ascii(authority.substr(0, authority.find(':')));
}

std::string https_proxy_from_lists(const std::wstring& proxy_list, const std::wstring& bypass_list,
                                   const std::string& host) {
    const std::string lower_host = lower_ascii(host);
    for (std::string entry : list_entries(bypass_list)) {
        entry = lower_ascii(entry);
        if (entry == "<local>" ? lower_host.find('.') == std::string::npos
                               : wildcard_match(lower_host, entry))
            return {};
    }
    std::string for_all;
    for (const std::string& entry : list_entries(proxy_list)) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            if (for_all.empty())
                for_all = entry;
        } else if (lower_ascii(entry.substr(0, eq)) == "https") {
            return entry.substr(eq + 1);
        }
    }
    return for_all;
}

} // namespace detail

void set_app_user_model_id(const std::string& id) {
    using SetIdFn = HRESULT(WINAPI*)(PCWSTR);
    // shell32 stays loaded: the id belongs to the whole run of the process.
    const auto set_id = bound_function<SetIdFn>(system_library(L"shell32.dll"),
                                                "SetCurrentProcessExplicitAppUserModelID");
    if (set_id)
        set_id(detail::wide(id).c_str());
}

void force_topmost(std::uintptr_t native_window) {
    using SetWindowPosFn = BOOL(WINAPI*)(HWND, HWND, int, int, int, int, UINT);
    const auto set_pos =
        bound_function<SetWindowPosFn>(system_library(L"user32.dll"), "SetWindowPos");
    if (!set_pos)
        return;
    constexpr UINT flags = 0x0001 | 0x0002 | 0x0010 | 0x0040; // no size, no move, no activate, show
    const HWND topmost = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    set_pos(reinterpret_cast<HWND>(native_window), topmost, 0, 0, 0, 0, flags);
}

std::string executable_path() {
    // The buffer grows until the whole name fits, so paths beyond MAX_PATH are not cut off.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 65536) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return detail::utf8(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::string native_line_ending() {
    return "\r\n";
}

std::string system_proxy_for(const std::string& url) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config))
        return {};
    // A configuration script cannot be run here; the HTTP client's own defaults apply then.
    const bool script = config.lpszAutoConfigUrl && *config.lpszAutoConfigUrl;
    const std::string proxy =
        script || !config.lpszProxy
            ? std::string()
            : detail::https_proxy_from_lists(config.lpszProxy,
                                             config.lpszProxyBypass ? config.lpszProxyBypass : L"",
                                             detail::url_host(url));
    for (wchar_t* text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
        if (text)
            GlobalFree(text);
    return proxy;
}

} // namespace platform
