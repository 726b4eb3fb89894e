/*
 * Gives each test its own randomly named folder under the system temp folder and removes it again.
 * It also creates nested folders or one-byte files below it from UTF-8 relative names.
 */
#include "temp_dir.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

fs::path utf8_path(const std::string& utf8) {
    // make_preferred turns "/" into the system separator, so "a/b" becomes a native two-level
    // path.
    return fs::u8path(utf8).make_preferred();
}

TempDir::TempDir() {
    std::random_device seed;
    // Mixing in the clock keeps the names changing between runs even if random_device repeats its
    // values.
    std::mt19937_64 rng(seed() ^ static_cast<unsigned long long>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("orvane_launcher_test_" + std::to_string(rng()));
        std::error_code ec;
        // create_directory returns false for a name that already exists, so a folder is never
        // shared. After 100 such names the constructor throws.
        if (fs::create_directory(candidate, ec)) {
            _path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // A program started by a test may still be letting go of its files; try for a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::error_code ec;
        fs::remove_all(_path, ec);
        // After 50 failures, about five seconds, the folder is left in place and nothing is thrown
        // from the destructor.
        if (!ec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

fs::path TempDir::folder(const std::string& utf8_relative) const {
    const fs::path p = _path / utf8_path(utf8_relative);
    // This overload throws on failure instead of reporting an error code.
    fs::create_directories(p);
    return p;
}

fs::path TempDir::file(const std::string& utf8_relative) const {
    const fs::path p = _path / utf8_path(utf8_relative);
    fs::create_directories(p.parent_path());
    // Writes the single byte "x", replacing any file of that name.
    std::ofstream(p, std::ios::binary) << "x";
    return p;
}
