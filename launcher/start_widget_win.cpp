#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "start_widget.h"

#include <array>
#include <string>

namespace launcher {

namespace {

// The system's message for a failed start. Some messages name the program through an insert
// ("%1 is not a valid Win32 application."); read without its inserts the user would see the
// placeholder, so each insert is filled: the first with the executable's path, any later one
// with nothing. Inserts are numbered 1 to 99, so the array never runs short.
std::wstring error_text(DWORD code, const fs::path& exe) {
    std::array<DWORD_PTR, 99> inserts;
    inserts.fill(reinterpret_cast<DWORD_PTR>(L""));
    inserts[0] = reinterpret_cast<DWORD_PTR>(exe.c_str());
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0,
                             reinterpret_cast<va_list*>(inserts.data()));
    if (n == 0) {
        // A message whose inserts cannot be filled is still better shown as it stands.
        n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    }
    std::wstring out = n && text ? std::wstring(text, n) : std::wstring(L"Unknown error");
    if (text)
        LocalFree(text);
    while (!out.empty() && (out.back() == L'\r' || out.back() == L'\n' || out.back() == L' '))
        out.pop_back();
    return out + L" (error " + std::to_wstring(code) + L")";
}

} // namespace

std::optional<native_string> _start_detached(const fs::path& exe) {
    // Windows paths cannot contain a double quote, so quoting the whole path is always safe.
    std::wstring command_line = L"\"" + exe.native() + L"\"";
    const std::wstring working_dir = exe.parent_path().native();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, working_dir.c_str(), &startup, &info))
        return error_text(GetLastError(), exe);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return std::nullopt;
}

} // namespace launcher
