// The launcher's start of the widget through the real process creation (under Wine in the cross
// build), and the text its message box would show when the start fails.
#include "launcher_core.h"
#include "start_widget.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <string>

namespace {

const std::string RELEASE = "de_ridero_rezuziz_adizov_Win_x64_v1.1.0.3";

// True when the text still holds a "%1"-style insert of the system's message table.
bool holds_placeholder(const std::wstring& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == L'%' && std::iswdigit(text[i + 1]))
            return true;
    return false;
}

// The error part of message 3: what follows the executable's path and the empty line.
std::wstring error_part(const std::wstring& message, const fs::path& exe) {
    const std::wstring head = L"Failed to launch:\n" + exe.native() + L"\n\n";
    EXPECT_EQ(message.substr(0, head.size()), head);
    return message.size() > head.size() ? message.substr(head.size()) : std::wstring();
}

} // namespace

// A text file where the widget should be: the system refuses it with a message that names the
// program through an insert, which must show the executable's path, not the placeholder.
TEST(StartWidget, FileThatIsNoProgramGivesTheSystemsTextWithThePath) {
    TempDir dir;
    const fs::path app = dir.folder("launcher folder");
    const fs::path exe = app / utf8_path(RELEASE) / utf8_path(RELEASE + ".exe");
    fs::create_directories(exe.parent_path());
    std::ofstream(exe) << "This is a text file, not a program.\n";

    const launcher::Outcome outcome = launcher::run(app, launcher::_start_detached);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.message, launcher::Message::launch_failed);
    const std::wstring error = error_part(outcome.text, exe);
    EXPECT_FALSE(holds_placeholder(error)) << error;
    EXPECT_NE(error.find(exe.native()), std::wstring::npos) << error;
    EXPECT_NE(error.find(L"(error 193)"), std::wstring::npos) << error;
}

// A message without an insert comes through whole.
TEST(StartWidget, MissingFileGivesTheSystemsWholeText) {
    TempDir dir;
    const fs::path missing = dir.path() / "gone.exe";
    const auto error = launcher::_start_detached(missing);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(holds_placeholder(*error)) << *error;
    EXPECT_NE(error->find(L"(error 2)"), std::wstring::npos) << *error;
    EXPECT_GT(error->size(), std::wstring(L" (error 2)").size()) << *error;
}
