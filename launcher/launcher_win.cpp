// The launcher's Windows entry: a GUI program without a window of its own. Paths stay UTF-16
// from GetModuleFileNameW to CreateProcessW, so folders with any name work.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "launcher_core.h"
#include "start_widget.h"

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

void _msgbox_error(const std::wstring& text, const std::wstring& title = L"Error") {
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const launcher::Outcome outcome =
        launcher::run(launcher::_app_dir(own_executable()), launcher::_start_detached);
    if (outcome.message != launcher::Message::none)
        _msgbox_error(outcome.text);
    return outcome.exit_code;
}
