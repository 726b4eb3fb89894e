#pragma once
// The current user's connection settings in the Internet settings (where Windows keeps a
// manual proxy), rewritten by a test and put back as they were when it ends. They are the
// whole prefix's, so only for a Wine prefix made for tests.

#include <string>
#include <vector>

class ConnectionSettingsOverride {
public:
    // Flags of the settings blob: a direct connection, a manual proxy, a proxy script.
    static constexpr unsigned long DIRECT = 1, PROXY = 2, SCRIPT = 4;

    ConnectionSettingsOverride();
    ~ConnectionSettingsOverride();
    ConnectionSettingsOverride(const ConnectionSettingsOverride&) = delete;
    ConnectionSettingsOverride& operator=(const ConnectionSettingsOverride&) = delete;

    // Writes the settings; false when the registry refuses.
    bool write(unsigned long flags, const std::string& proxy, const std::string& bypass,
               const std::string& script);

private:
    std::vector<unsigned char> _saved;
    bool _had = false;
};
