// The built launcher program itself, started from a test over a real release layout in which a
// small recording program plays the widget.
#include "process_helper.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

const std::string RELEASE = "de_ridero_rezuziz_adizov_Win_x64_v1.1.0.3";
constexpr int LIMIT_SECONDS = 120;

fs::path launcher_program() {
    return fs::u8path(ORVANE_LAUNCHER_EXE).make_preferred();
}

fs::path fake_widget_program() {
    return fs::u8path(ORVANE_FAKE_WIDGET_EXE).make_preferred();
}

bool wait_for_file(const fs::path& p, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::error_code ec;
    while (!fs::exists(p, ec)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
    return fs::path(p.native() + fs::path(suffix).native());
}

// A folder with a blank in its name holding the launcher, and the file the widget records to.
class Layout {
public:
    Layout()
        : root(dir.folder("release root"))
        , record(dir.path() / "record.txt") {
        fs::copy_file(launcher_program(), root / launcher_program().filename());
        set_environment("ORVANE_FAKE_WIDGET_RECORD", record);
    }
    void put_widget(const std::string& relative) const {
        const fs::path target = root / fs::u8path(relative);
        fs::create_directories(target.parent_path());
        fs::copy_file(fake_widget_program(), target);
    }
    int run_launcher() const {
        return run_and_wait(root / launcher_program().filename(), LIMIT_SECONDS);
    }

    TempDir dir;
    fs::path root;
    fs::path record;
};

} // namespace

TEST(LauncherProgram, StartsTheWidgetInItsFolderWithoutArgumentsAndDoesNotWait) {
    Layout layout;
    layout.put_widget(RELEASE + "/" + RELEASE + ".exe");

    // The widget stays alive until it is let go below, so an exit here proves no waiting.
    EXPECT_EQ(layout.run_launcher(), 0);
    ASSERT_TRUE(wait_for_file(layout.record, LIMIT_SECONDS)) << "the widget never started";
    EXPECT_FALSE(fs::exists(with_suffix(layout.record, ".done")));

    std::ifstream in(layout.record, std::ios::binary);
    std::string working_dir;
    std::string argument_count;
    std::getline(in, working_dir);
    std::getline(in, argument_count);
    EXPECT_TRUE(fs::equivalent(fs::u8path(working_dir), layout.root / RELEASE)) << working_dir;
    EXPECT_EQ(argument_count, "0");

    std::ofstream(with_suffix(layout.record, ".go")) << "go\n";
    EXPECT_TRUE(wait_for_file(with_suffix(layout.record, ".done"), LIMIT_SECONDS));
}

TEST(LauncherProgram, FailsWithoutStartingAnything) {
    struct Row {
        const char* description;
        std::string widget; // where the recording program is put, "" for nowhere
    };
    const Row rows[] = {
        {"no release folder beside the launcher or above it", ""},
        {"a release folder without its executable", RELEASE + "/widget.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        Layout layout;
        if (!row.widget.empty())
            layout.put_widget(row.widget);
        EXPECT_EQ(layout.run_launcher(), 1);
        // A start would have happened before the launcher ended; give it time to show.
        EXPECT_FALSE(wait_for_file(layout.record, 2));
    }
}
