// The widget is started in a session of its own so that it outlives the launcher and any
// terminal it was started from.
#include "start_widget.h"

#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace launcher {

std::optional<native_string> _start_detached(const fs::path& exe) {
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

} // namespace launcher
