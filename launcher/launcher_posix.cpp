// The launcher's entry on systems other than Windows: the message goes to the standard error
// stream, and the widget is started in a session of its own so that it outlives the launcher
// and any terminal it was started from.
#include "launcher_core.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path own_executable(const char* argv0) {
    char buf[PATH_MAX];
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

std::optional<std::string> start_detached(const fs::path& exe) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    int err = posix_spawn_file_actions_addchdir_np(&actions, exe.parent_path().c_str());
    if (err == 0)
        err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    if (err == 0) {
        std::string program = exe.native();
        char* args[] = {program.data(), nullptr};
        pid_t pid = 0;
        // The child is never waited for: it is handed to init when the launcher exits.
        err = posix_spawn(&pid, program.c_str(), &actions, &attr, args, environ);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return std::string(std::strerror(err));
    return std::nullopt;
}

} // namespace

int main(int, char** argv) {
    const fs::path exe = own_executable(argv[0]);
    const launcher::Outcome outcome = launcher::run(launcher::_app_dir(exe), start_detached);
    if (outcome.message != launcher::Message::none)
        _msgbox_error(outcome.text);
    return outcome.exit_code;
}
