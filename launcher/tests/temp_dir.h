#pragma once
// A fresh folder for one test, removed afterwards, with helpers to lay out release folders.

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return _path; }

    // Creates a folder or an empty file below the temp folder; names are UTF-8 and may contain
    // "/" to go deeper. Returns the full path.
    fs::path folder(const std::string& utf8_relative) const;
    fs::path file(const std::string& utf8_relative) const;

private:
    fs::path _path;
};

// A UTF-8 text as a path in the system's own encoding.
fs::path utf8_path(const std::string& utf8);
