#pragma once
// Running a program from a test and steering what it inherits, per system.

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// Runs a program without arguments, waits for it and returns its exit code (-1 when it could
// not be started or did not end within the given seconds).
int run_and_wait(const fs::path& program, int timeout_seconds);

// Sets an environment variable of this process, inherited by the programs it starts.
void set_environment(const std::string& name, const fs::path& value);
