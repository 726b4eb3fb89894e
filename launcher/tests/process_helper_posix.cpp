/*
 * Runs a program through posix_spawn with this process's environment. It then polls waitpid every
 * 10 ms until the program ends or the deadline passes. On timeout it kills and reaps the program.
 * set_environment edits this process's environment so that later spawns inherit the change.
 */
#include "process_helper.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Passing this to posix_spawn hands the child the current environment, including variables added
// through set_environment.
extern char** environ;

int run_and_wait(const fs::path& program, int timeout_seconds) {
    std::string path = program.native();
    // The argument list holds only argv[0], the program path, and ends with a null pointer.
    char* args[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, args, environ) != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so the loop keeps polling.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waiting again after SIGKILL reaps the child, so no zombie is left behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal returns -1, the same as a timeout or a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void set_environment(const std::string& name, const fs::path& value) {
    setenv(name.c_str(), value.c_str(), 1);
}
