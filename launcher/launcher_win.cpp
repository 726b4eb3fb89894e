// The launcher's Windows entry: a GUI program without a window of its own. Paths stay UTF-16
// from GetModuleFileNameW to CreateProcessW, so folders with any name work.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "launcher_core.h"

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path own_executable() {
    // Grows the buffer until the whole name fits, so long paths are not cut off.
    std::vector<wchar_t> buf(MAX_PATH);
    while (buf.size() <= 32768 * 2) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size())
            return fs::path(std::wstring(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
    return {};
}

std::wstring error_text(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring out = n && text ? std::wstring(text, n) : std::wstring(L"Unknown error");
    if (text)
        LocalFree(text);
    while (!out.empty() && (out.back() == L'\r' || out.back() == L'\n' || out.back() == L' '))
        out.pop_back();
    return out + L" (error " + std::to_wstring(code) + L")";
}

void _msgbox_error(const std::wstring& text, const std::wstring& title = L"Error") {
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

std::optional<std::wstring> start_detached(const fs::path& exe) {
    // Windows paths cannot contain a double quote, so quoting the whole path is always safe.
    std::wstring command_line = L"\"" + exe.native() + L"\"";
    const std::wstring working_dir = exe.parent_path().native();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, working_dir.c_str(), &startup, &info))
        return error_text(GetLastError());
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return std::nullopt;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const launcher::Outcome outcome =
        launcher::run(launcher::_app_dir(own_executable()), start_detached);
    if (outcome.message != launcher::Message::none)
        _msgbox_error(outcome.text);
    return outcome.exit_code;
}
