// The launcher's entry on systems other than Windows: the message goes to the standard error
// stream.
#include "launcher_core.h"
#include "start_widget.h"

#include <climits>
#include <iostream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path own_executable(const char* argv0) {
    char buf[PATH_MAX];
    // `readlink` writes no terminating NUL, so the returned length n bounds the text. If it fails,
    // the canonical form of argv[0] is used, and an empty path if that fails too.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return fs::path(std::string(buf, static_cast<std::size_t>(n)));
    std::error_code ec;
    const fs::path p = fs::canonical(argv0 ? argv0 : "", ec);
    return ec ? fs::path() : p;
}

void _msgbox_error(const std::string& text, const std::string& title = "Error") {
    std::cerr << title << ": " << text << std::endl;
}

} // namespace

int main(int, char** argv) {
    const fs::path exe = own_executable(argv[0]);
    const launcher::Outcome outcome =
        launcher::run(launcher::_app_dir(exe), launcher::_start_detached);
    // Text goes to standard error only when `run` reports a message, and its exit code becomes the
    // process's.
    if (outcome.message != launcher::Message::none)
        _msgbox_error(outcome.text);
    return outcome.exit_code;
}
