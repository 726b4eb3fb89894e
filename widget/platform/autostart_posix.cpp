// The autostart entry on freedesktop systems: an XDG autostart desktop entry, which the
// session starts at logon just as Windows runs a Run-key value.
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Result = std::pair<bool, std::string>;

// The system's text first, so that it survives when the caller shortens the message.
Result os_failure(int err, const std::string& action, const std::string& path) {
    return {false, std::generic_category().message(err) + " (" + action + " " + path + ")"};
}

bool has_control_character(const std::string& s) {
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

// The name becomes a file name inside the autostart folder and must stay there.
bool valid_entry_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && !has_control_character(name);
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// $XDG_CONFIG_HOME/autostart; a relative or empty XDG_CONFIG_HOME is ignored, as the base
// directory rules ask.
std::string autostart_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/autostart";
    const std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.config/autostart";
}

// Creates the folder and its missing parents (private to the user, as the base directory
// rules ask). Returns 0 or the errno of the failing step.
int make_folders(const std::string& folder) {
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/')
            continue;
        const std::string prefix = folder.substr(0, i);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The program path from the quoted command: the text between the outer double quotes, taken
// literally (a path may itself hold quote characters here).
std::string program_of(const std::string& target_cmd) {
    if (target_cmd.size() >= 2 && target_cmd.front() == '"' && target_cmd.back() == '"')
        return target_cmd.substr(1, target_cmd.size() - 2);
    return target_cmd;
}

// The Exec value that runs exactly this file: one quoted argument with the characters that
// are special inside quotes escaped, literal percent signs doubled (field codes), and then the
// general escaping of string values, which readers undo first.
std::string exec_value(const std::string& program) {
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return quoted;
}

std::string string_value(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string desktop_entry(const std::string& app_name, const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           string_value(app_name) +
           "\n"
           "Exec=" +
           string_value(exec_value(program)) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

int write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Readers see the old entry or the new one, never a part of it.
Result write_entry(const std::string& folder, const std::string& path,
                   const std::string& contents) {
    if (const int err = make_folders(folder))
        return os_failure(err, "creating", folder);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return os_failure(errno, "creating a file in", folder);
    int err = write_all(fd, contents);
    if (!err && ::fchmod(fd, 0644) != 0)
        err = errno;
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return os_failure(err, "writing", path);
    }
    return {true, {}};
}

} // namespace

std::pair<bool, std::string> set_autostart(bool enabled, const std::string& app_name,
                                           const std::string& target_cmd) {
    if (!valid_entry_name(app_name))
        return {false, "Invalid autostart entry name"};
    const std::string folder = autostart_folder();
    if (folder.empty())
        return {false, "No home folder for the autostart entry"};
    const std::string path = folder + "/" + app_name + ".desktop";

    if (!enabled) {
        // No entry (or no folder that could hold one) is what was asked for.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            return os_failure(errno, "removing", path);
        return {true, {}};
    }

    const std::string program = program_of(target_cmd);
    if (program.empty())
        return {false, "No executable path for the autostart entry"};
    // A line break would end the Exec line early; no real executable path holds one.
    if (has_control_character(program))
        return {false, "The executable path holds a control character"};
    return write_entry(folder, path, desktop_entry(app_name, program));
}

} // namespace platform
