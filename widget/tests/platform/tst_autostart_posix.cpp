// The autostart entry on freedesktop systems, written into a temporary XDG config folder.
#include "platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Serves as the entry's file name stem and as its expected Name value.
const std::string APP = "de_ridero_rezuziz_adizov";

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Puts back a variable as env read it, and unsets one that was absent.
void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// A missing file reads as an empty string, which makes the checks after it fail rather than throw.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string quoted(const std::string& path) {
    return '"' + path + '"';
}

// The value of key in the desktop entry's main group, undoing the escapes of string values.
std::optional<std::string> entry_value(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string out;
        for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                out += line[i];
                continue;
            }
            const char e = line[++i];
            out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        return out;
    }
    return std::nullopt;
}

// The arguments of an Exec value as a launcher splits them: double-quoted arguments with \",
// \`, \$ and \\ escaped inside, and %% for a literal percent sign.
std::vector<std::string> exec_arguments(const std::string& exec) {
    std::vector<std::string> args;
    std::string cur;
    bool in_arg = false, in_quotes = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (in_quotes) {
            if (c == '"')
                in_quotes = false;
            else if (c == '\\' && i + 1 < exec.size())
                cur += exec[++i];
            else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
                cur += exec[++i];
            else
                cur += c;
        } else if (c == ' ') {
            if (in_arg)
                args.push_back(cur);
            cur.clear();
            in_arg = false;
        } else {
            in_arg = true;
            if (c == '"')
                in_quotes = true;
            else
                cur += c;
        }
    }
    if (in_arg)
        args.push_back(cur);
    return args;
}

bool has_program(const char* name) {
    // system's status is 0 only when the shell's command -v found the name.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class AutostartPosix : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, so templ then holds the new folder's name.
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "orvane-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root = templ;
        // A config folder that does not exist yet: it is made with the autostart folder.
        config = root / "home" / ".config-test";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    // Gives owner permissions back to anything a test made read-only first, because remove_all
    // could not empty those folders otherwise. The error_code overloads keep cleanup from
    // throwing.
    void TearDown() override {
        restore_env("XDG_CONFIG_HOME", saved_xdg);
        restore_env("HOME", saved_home);
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(root, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    fs::path entry() const { return config / "autostart" / (APP + ".desktop"); }

    // Captured when the fixture is constructed, before SetUp changes XDG_CONFIG_HOME, so TearDown
    // restores the values from before the test.
    std::optional<std::string> saved_xdg = env("XDG_CONFIG_HOME");
    std::optional<std::string> saved_home = env("HOME");
    fs::path root;
    fs::path config;
};

TEST_F(AutostartPosix, WritesOverwritesAndDeletesTheEntry) {
    const auto first = platform::set_autostart(true, APP, quoted("/opt/orvane/widget"));
    // Success is reported as true with an empty message.
    EXPECT_EQ(first, std::make_pair(true, std::string()));
    const std::string written = read_file(entry());
    EXPECT_EQ(written.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(entry_value(written, "Type"), "Application");
    EXPECT_EQ(entry_value(written, "Name"), APP);
    EXPECT_EQ(entry_value(written, "Exec"), quoted("/opt/orvane/widget"));

    // A newer release in another folder takes the entry over.
    EXPECT_TRUE(platform::set_autostart(true, APP, quoted("/opt/orvane-2/widget")).first);
    EXPECT_EQ(entry_value(read_file(entry()), "Exec"), quoted("/opt/orvane-2/widget"));
    // Nothing but the entry is left behind in the folder.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(config / "autostart"))
        files.push_back(e.path());
    // Compares the folder's whole content with the single entry, so any other file left there
    // fails the test.
    EXPECT_EQ(files, std::vector<fs::path>{entry()});

    EXPECT_EQ(platform::set_autostart(false, APP, quoted("/opt/orvane-2/widget")),
              std::make_pair(true, std::string()));
    EXPECT_FALSE(fs::exists(entry()));
    // Deleting what is not there is what was asked for.
    EXPECT_EQ(platform::set_autostart(false, APP, ""), std::make_pair(true, std::string()));
}

TEST_F(AutostartPosix, DeletingWithoutAnyFolderSucceeds) {
    // Deleting must not create the missing config folder along the way.
    EXPECT_EQ(platform::set_autostart(false, APP, quoted("/x")),
              std::make_pair(true, std::string()));
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(AutostartPosix, RelativeConfigHomeIsIgnoredForTheHomeFolder) {
    // A relative XDG_CONFIG_HOME is not used; the entry goes below HOME/.config instead, a path
    // with a blank in it.
    const fs::path home = root / "user home";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ASSERT_TRUE(platform::set_autostart(true, APP, quoted("/opt/w")).first);
    EXPECT_TRUE(fs::is_regular_file(home / ".config" / "autostart" / (APP + ".desktop")));
    ::unsetenv("XDG_CONFIG_HOME");
    // With the variable unset, the same HOME fallback finds the entry to delete.
    ASSERT_TRUE(platform::set_autostart(false, APP, quoted("/opt/w")).first);
    EXPECT_FALSE(fs::exists(home / ".config" / "autostart" / (APP + ".desktop")));
}

// Blanks, quotes and the characters a shell or a launcher would read specially all stay part
// of the one program path.
TEST_F(AutostartPosix, ExecNamesExactlyAPathWithBlanksAndQuotes) {
    // One folder name carries a double quote, $, backticks, a percent sign, a backslash and single
    // quotes. exec_arguments must give back exactly that one path.
    const fs::path program =
        root / "Orvane Widget \"beta\" $HOME `id` 100% back\\slash 'x'" / "run me";
    ASSERT_TRUE(platform::set_autostart(true, APP, quoted(program.string())).first);
    const auto exec = entry_value(read_file(entry()), "Exec");
    ASSERT_TRUE(exec);
    EXPECT_EQ(exec_arguments(*exec), std::vector<std::string>{program.string()});
}

// A real launcher starts that very file. GLib looks the program up before it undoes the %%
// of a literal percent sign, so this path holds none.
TEST_F(AutostartPosix, LauncherStartsThatVeryFile) {
    if (!has_program("gio"))
        GTEST_SKIP() << "no desktop-entry launcher (gio) to start the entry with";
    const fs::path folder = root / "Orvane Widget \"beta\" $HOME `id` back\\slash 'x'";
    const fs::path program = folder / "run me";
    const fs::path marker = root / "started";
    fs::create_directories(folder);
    write_file(program, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    // owner_all replaces every permission bit, making the script executable by its owner only.
    fs::permissions(program, fs::perms::owner_all);
    // A file that a split at the first blank would run instead.
    write_file(root / "Orvane", "#!/bin/sh\ntouch '" + (root / "wrong").string() + "'\n");
    fs::permissions(root / "Orvane", fs::perms::owner_all);

    ASSERT_TRUE(platform::set_autostart(true, APP, quoted(program.string())).first);
    // gio starts the entry as a desktop launcher would, and a status of 0 means the launch went
    // ahead.
    const std::string launch = "gio launch '" + entry().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(launch.c_str()), 0);
    // Waits up to 200 times 50 ms, that is 10 s, for the script to leave its marker.
    for (int i = 0; i < 200 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(root / "wrong"));
}

TEST_F(AutostartPosix, ConfigHomeThatIsAFileFailsWithTheSystemText) {
    fs::create_directories(root / "home");
    // config is now a regular file where a folder is needed, so creating the autostart folder
    // below it fails with ENOTDIR, whose text starts the message.
    write_file(config, "not a folder");
    const auto [ok, err] = platform::set_autostart(true, APP, quoted("/opt/w"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.rfind("Not a directory", 0), 0u) << err;
    // No entry can exist below a file, so there is nothing to delete.
    EXPECT_TRUE(platform::set_autostart(false, APP, quoted("/opt/w")).first);
}

TEST_F(AutostartPosix, UnwritableFolderFailsAndKeepsTheOldEntry) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(platform::set_autostart(true, APP, quoted("/opt/old")).first);
    // Leaves the folder with read and search permission only: the entry can still be read, but
    // nothing in the folder can be created, replaced or removed, so both the rewrite and the
    // delete fail.
    fs::permissions(config / "autostart", fs::perms::owner_read | fs::perms::owner_exec);
    const auto [ok, err] = platform::set_autostart(true, APP, quoted("/opt/new"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.rfind("Permission denied", 0), 0u) << err;
    EXPECT_EQ(entry_value(read_file(entry()), "Exec"), quoted("/opt/old"));
    const auto removed = platform::set_autostart(false, APP, "");
    EXPECT_FALSE(removed.first);
    EXPECT_EQ(removed.second.rfind("Permission denied", 0), 0u) << removed.second;
}

TEST_F(AutostartPosix, NamesThatLeaveTheFolderAreRefused) {
    // The empty name, a parent step, slashes and a newline are each refused, for enabling and
    // disabling alike, and none of them creates the config folder.
    const std::vector<std::string> names{"", "..", "../escape", "a/b", "a\nb"};
    for (const std::string& name : names) {
        for (const bool enabled : {true, false}) {
            const auto [ok, err] = platform::set_autostart(enabled, name, quoted("/opt/w"));
            EXPECT_FALSE(ok) << name;
            EXPECT_FALSE(err.empty()) << name;
        }
    }
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(AutostartPosix, CommandsThatNameNoFileAreRefused) {
    // No command, an empty quoted path and a quoted path with a newline; none of them may leave an
    // entry behind.
    const std::vector<std::string> commands{"", "\"\"", "\"/a\nb\""};
    for (const std::string& cmd : commands) {
        const auto [ok, err] = platform::set_autostart(true, APP, cmd);
        EXPECT_FALSE(ok) << cmd;
        EXPECT_FALSE(err.empty()) << cmd;
    }
    EXPECT_FALSE(fs::exists(entry()));
}

} // namespace
