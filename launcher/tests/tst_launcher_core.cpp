// Choosing the release folder and the executable, over real folders in a temp folder.
#include "launcher_core.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace launcher;

namespace {

// The release-name prefix; rows append a version to it, and key_of_name(P + "1.02") should give
// key(1, 2).
const std::string P = "de_ridero_rezuziz_adizov_Win_x64_v";

// Places that are not given are zero, so key(1, 2) stands for 1.2.0.0.
VersionKey key(unsigned long long a, unsigned long long b = 0, unsigned long long c = 0,
               unsigned long long d = 0) {
    return {VersionNumber(a), VersionNumber(b), VersionNumber(c), VersionNumber(d)};
}

VersionKey key_of_name(const std::string& utf8_name) {
    // Goes through utf8_path so rows can give names as UTF-8 whatever the system's own path
    // encoding.
    return _version_key(utf8_path(utf8_name));
}

native_string native(const std::string& ascii) {
    // Widens byte by byte, which matches the text only for ASCII input.
    return native_string(ascii.begin(), ascii.end());
}

// "d:name" is a folder, "f:name" an empty file.
void lay_out(const TempDir& dir, const std::vector<std::string>& entries) {
    // rfind(x, 0) == 0 tests for a prefix. Any entry without "d:" becomes a file, and its first
    // two characters are dropped either way.
    for (const std::string& e : entries) {
        if (e.rfind("d:", 0) == 0)
            dir.folder(e.substr(2));
        else
            dir.file(e.substr(2));
    }
}

// Stands in for the start callback. It records every executable it is asked to start and returns
// failure, where nullopt means the start succeeded.
struct Recorder {
    std::vector<fs::path> started;
    std::optional<native_string> failure;
    StartWidget callback() {
        // Captures this, so the Recorder must outlive every call of the returned callback; each
        // test keeps both in one scope.
        return [this](const fs::path& exe) {
            started.push_back(exe);
            return failure;
        };
    }
};

} // namespace

// Rows cover well-formed and malformed version tails; each malformed one must give key(0) rather
// than a partial key.
TEST(VersionKey, IsReadFromTheEndOfTheName) {
    struct Row {
        const char* description;
        std::string name;
        VersionKey expected;
    };
    const std::vector<Row> rows = {
        {"four places", P + "1.0.0.8", key(1, 0, 0, 8)},
        {"missing places are zero", P + "1.2", key(1, 2)},
        {"leading zeros do not count", P + "1.02", key(1, 2)},
        {"the prefix alone has no version", P, key(0)},
        {"letters in the version", P + "1a", key(0)},
        {"two dots in a row", P + "1..2", key(0)},
        {"a dot at the end", P + "1.2.", key(0)},
        {"a dot at the start", P + ".1", key(0)},
        {"five numbers", P + "1.2.3.4.5", key(0)},
        {"a capital V is not the version mark", "DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V2.0", key(0)},
        {"the last _v counts", P + "1.2_v3", key(3)},
        {"a name that does not end in the version", P + "1.2 (copy)", key(0)},
        {"full-width digits", P + "\xEF\xBC\x92.\xEF\xBC\x91\xEF\xBC\x90", key(2, 10)},
        {"Arabic-Indic digits", P + "\xD9\xA1.\xD9\xA9", key(1, 9)},
        {"digits of two scripts in one run", P + "1\xD9\xA0", key(10)},
        {"a superscript two is no decimal digit", P + "\xC2\xB2", key(0)},
    };
    for (const Row& row : rows) {
        // The row's description is added to any failure message, so a failing row names itself.
        SCOPED_TRACE(row.description);
        // On failure, to_string shows the key that was actually computed.
        EXPECT_EQ(key_of_name(row.name), row.expected) << to_string(key_of_name(row.name));
    }
}

TEST(VersionKey, UndecodableUnitsAreNoDigits) {
    // A byte that is not UTF-8 here, a lone surrogate on Windows.
    const auto undecodable =
        static_cast<fs::path::value_type>(sizeof(fs::path::value_type) == 1 ? 0xFF : 0xD800);
    // Built in native units so that a unit with no UTF-8 meaning can be appended.
    native_string name = native(P + "1");
    name.push_back(undecodable);
    // One undecodable unit in the tail makes the whole name version 0.
    EXPECT_EQ(_version_key(fs::path(name)), key(0));
    name += native("_v4");
    // After "_v4" is appended, the key is read from the last "_v", so the bad unit before it no
    // longer matters.
    EXPECT_EQ(_version_key(fs::path(name)), key(4));
}

TEST(VersionKey, LongRunsCompareByValue) {
    // One followed by 39 zeros is about 10^39, far above what 64 bits hold, so the number keeps
    // every digit and str() gives them back.
    const VersionKey forty = key_of_name(P + "1" + std::string(39, '0'));
    EXPECT_EQ(forty[0].str(), "1" + std::string(39, '0'));
    // Thirty-eight nines are 10^38 - 1, one digit shorter than the forty-digit number, so forty
    // still wins.
    EXPECT_GT(forty, key_of_name(P + "99999999999999999999999999999999999999.9"));
    EXPECT_GT(forty, key(~0ULL, ~0ULL, ~0ULL, ~0ULL));
    // Leading zeros are dropped before comparing: 39 zeros and a 5 equal 5.
    EXPECT_EQ(key_of_name(P + std::string(39, '0') + "5"), key(5));
    // Places compare as numbers, not as text: 9 < 10.
    EXPECT_LT(key_of_name(P + "1.9"), key_of_name(P + "1.10"));
    // The first place decides before any later one: 1 < 2 outweighs 9.9.9.
    EXPECT_LT(key_of_name(P + "1.9.9.9"), key_of_name(P + "2"));
}

TEST(ParseVerTuple, TakesFourPlacesOfDigitsOnly) {
    // _parse_ver_tuple takes a UTF-32 string directly, so these U"" literals skip path decoding.
    EXPECT_EQ(_parse_ver_tuple(U"1.2"), key(1, 2));
    // Unlike _version_key, a fifth number is dropped here rather than making the key 0.
    EXPECT_EQ(_parse_ver_tuple(U"1.2.3.4.5"), key(1, 2, 3, 4));
    // A place without digits counts as 0 while the other places keep their values and positions.
    EXPECT_EQ(_parse_ver_tuple(U"a.3"), key(0, 3));
    // An empty place between dots is 0, and "2" keeps its position as the third place.
    EXPECT_EQ(_parse_ver_tuple(U"1..2"), key(1, 0, 2));
    EXPECT_EQ(_parse_ver_tuple(U""), key(0));
    EXPECT_EQ(_parse_ver_tuple(U"\U0001D7D9.\U0001D7E0"), key(1, 8)); // mathematical digits
}

// Each row gets a fresh TempDir so that rows cannot see one another's folders.
TEST(FindWidgetFolder, ChoosesTheHighestVersion) {
    struct Row {
        const char* description;
        std::vector<std::string> entries;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"1.10 beats 1.9", {"d:" + P + "1.9", "d:" + P + "1.10"}, P + "1.10"},
        {"2 beats 1.9.9.9", {"d:" + P + "1.9.9.9", "d:" + P + "2"}, P + "2"},
        {"equal versions are decided by the name, whatever the creation order",
         {"d:" + P + "1.02", "d:" + P + "1.2.0.0", "d:" + P + "1.2"},
         P + "1.2.0.0"},
        {"the same three created the other way round",
         {"d:" + P + "1.2", "d:" + P + "1.2.0.0", "d:" + P + "1.02"},
         P + "1.2.0.0"},
        {"the prefix alone is a candidate with version 0", {"d:" + P}, P},
        {"malformed versions lose to 0.0.0.1",
         {"d:" + P + "1..2", "d:" + P + "0.0.0.1", "d:" + P + "1.2.3.4.5", "d:" + P + "9.a"},
         P + "0.0.0.1"},
        {"a name in capitals is found",
         {"d:DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V7"},
         "DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V7"},
        {"a name in capitals counts as 0.0.0.0",
         {"d:DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V7", "d:" + P + "0.0.0.1"},
         P + "0.0.0.1"},
        {"the version after the last _v counts",
         {"d:" + P + "1.2_v3", "d:" + P + "2.9"},
         P + "1.2_v3"},
        {"full-width digits count with their values",
         {"d:" + P + "1.9", "d:" + P + "\xEF\xBC\x92"},
         P + "\xEF\xBC\x92"},
        {"a forty-digit version beats a twenty-digit one",
         {"d:" + P + "99999999999999999999", "d:" + P + "1" + std::string(39, '0')},
         P + "1" + std::string(39, '0')},
        {"a file named like a release folder is ignored",
         {"f:" + P + "9", "d:" + P + "1"},
         P + "1"},
        {"other folders are ignored",
         {"d:de_ridero_rezuziz_adizov_Linux_x64_v9", "d:orvane_v9", "d:" + P + "1"},
         P + "1"},
        {"no release folder", {"d:other", "f:" + P + "2"}, std::nullopt},
        {"an empty folder", {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TempDir dir;
        lay_out(dir, row.entries);
        const std::optional<fs::path> found = _find_widget_folder(dir.path());
        if (!row.expected) {
            // The streamed text is evaluated only when the expectation fails, that is when found
            // holds a value, so the dereference is valid.
            EXPECT_FALSE(found) << found->u8string();
            continue;
        }
        // ASSERT leaves the whole test on failure, so later rows are not run.
        ASSERT_TRUE(found);
        // Native strings are compared, so the path must match exactly, separators included.
        EXPECT_EQ(found->native(), (dir.path() / utf8_path(*row.expected)).native());
    }
}

TEST(FindWidgetFolder, MissingFolderHoldsNothing) {
    TempDir dir;
    // A folder that does not exist yields nullopt rather than an exception.
    EXPECT_FALSE(_find_widget_folder(dir.path() / "missing"));
}

TEST(FindWidgetFolder, LinkToAFolderCounts) {
    TempDir dir;
    const fs::path target = dir.folder("elsewhere/release");
    std::error_code ec;
    // The error-code overload lets systems that cannot make directory links skip the test instead
    // of failing it.
    fs::create_directory_symlink(target, dir.path() / (P + "5"), ec);
    if (ec)
        GTEST_SKIP() << "no directory links here: " << ec.message();
    dir.folder(P + "4");
    const std::optional<fs::path> found = _find_widget_folder(dir.path());
    ASSERT_TRUE(found);
    // The link named version 5 beats the real folder named version 4, so a link to a folder counts
    // as a folder.
    EXPECT_EQ(found->filename().string(), P + "5");
}

TEST(FindWidgetExe, PrefersTheFolderNameThenTheFirstMatchingFile) {
    struct Row {
        const char* description;
        std::vector<std::string> entries;
        // expected: the one name, or "" for no executable, or "*" for the first matching file
        // in the listing order
        std::string expected;
    };
    // F is both the release folder's name and, with ".exe" added, the preferred executable's name.
    const std::string F = P + "1.1.0.3";
    const std::vector<Row> rows = {
        {"the executable named like the folder wins",
         {"f:de_ridero_rezuziz_adizov_beta_Win_x64_v9.exe", "f:" + F + ".exe"},
         F + ".exe"},
        {"without it the first matching file in listing order is taken",
         {"f:de_ridero_rezuziz_adizov_beta_Win_x64_v9.exe",
          "f:de_ridero_rezuziz_adizov_Win_x64_v0.exe", "f:widget.exe"},
         "*"},
        {"the wildcard ignores letter case",
         {"f:DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V1.EXE"},
         "DE_RIDERO_REZUZIZ_ADIZOV_WIN_X64_V1.EXE"},
        {"an executable of another name is never taken", {"f:widget.exe", "f:" + F}, ""},
        {"a folder named like the executable is not started",
         {"d:" + F + ".exe", "d:de_ridero_rezuziz_adizov_Win_x64_v2.exe"},
         ""},
        {"an empty release folder", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TempDir dir;
        const fs::path release = dir.folder(F);
        std::vector<std::string> inside;
        for (const std::string& e : row.entries)
            inside.push_back(e.substr(0, 2) + F + "/" + e.substr(2));
        lay_out(dir, inside);

        std::optional<fs::path> expected;
        // Listing order depends on the file system, so the expected file is taken from a real
        // listing: the first regular file with the prefix.
        if (row.expected == "*") {
            for (const fs::directory_entry& e : fs::directory_iterator(release)) {
                const std::string name = e.path().filename().string();
                if (name.rfind("de_ridero_rezuziz_adizov", 0) == 0 && e.is_regular_file()) {
                    expected = release / e.path().filename();
                    break;
                }
            }
        } else if (!row.expected.empty()) {
            expected = release / utf8_path(row.expected);
        }

        const std::optional<fs::path> found = _find_widget_exe(release);
        // Presence is asserted first, so the dereference below is reached only when both sides
        // hold a path.
        ASSERT_EQ(found.has_value(), expected.has_value());
        if (found) {
            EXPECT_EQ(found->native(), expected->native());
        }
    }
}

TEST(Run, SearchesBesideTheLauncherThenOneFolderUp) {
    struct Row {
        const char* description;
        std::vector<std::string> entries; // below the root; the launcher sits in root/app
        std::optional<std::string> started;
    };
    const std::vector<Row> rows = {
        {"a release beside the launcher",
         {"d:app", "f:app/" + P + "2/" + P + "2.exe", "f:" + P + "3/" + P + "3.exe"},
         "app/" + P + "2/" + P + "2.exe"},
        {"releases only in the parent folder",
         {"d:app", "f:" + P + "1/" + P + "1.exe", "f:" + P + "3/" + P + "3.exe"},
         P + "3/" + P + "3.exe"},
        {"an old release beside the launcher hides newer ones above",
         {"f:app/" + P + "0.1/" + P + "0.1.exe", "f:" + P + "9/" + P + "9.exe"},
         "app/" + P + "0.1/" + P + "0.1.exe"},
        {"a release file beside the launcher does not stop the search above",
         {"f:app/" + P + "5", "f:" + P + "1/" + P + "1.exe"},
         P + "1/" + P + "1.exe"},
        {"the preferred executable missing: the matching file is started",
         {"f:app/" + P + "2/de_ridero_rezuziz_adizov_old_Win_x64_v1.exe"},
         "app/" + P + "2/de_ridero_rezuziz_adizov_old_Win_x64_v1.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TempDir dir;
        lay_out(dir, row.entries);
        Recorder rec;
        // The app folder plays the launcher's own folder; its parent, the TempDir root, is the
        // second place searched.
        const Outcome out = run(dir.path() / "app", rec.callback());
        EXPECT_EQ(out.exit_code, 0);
        EXPECT_EQ(out.message, Message::none);
        // A successful start sets no message and no text, only exit code 0.
        EXPECT_TRUE(out.text.empty());
        // Exactly one start is expected: the search stops at the first place that holds a release
        // folder, even an older one.
        ASSERT_EQ(rec.started.size(), 1u);
        EXPECT_EQ(rec.started[0].native(), (dir.path() / utf8_path(*row.started)).native());
    }
}

TEST(Run, NoReleaseFolderNamesBothPlaces) {
    TempDir dir;
    const fs::path app = dir.folder("app");
    dir.folder("app/other");
    Recorder rec;
    const Outcome out = run(app, rec.callback());
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.message, Message::no_folder);
    EXPECT_TRUE(rec.started.empty());
    // The text lists the launcher's folder first and then its parent, each on its own indented
    // line.
    EXPECT_EQ(out.text, native("Could not find the widget folder.\n\nExpected a folder like:\n"
                               "  de_ridero_rezuziz_adizov_Win_x64_v1.0.0.8\n\nSearch locations:\n"
                               "  ") +
                            app.native() + native("\n  ") + dir.path().native());
}

TEST(Run, LauncherAtTheRootListsTheRootTwice) {
    // The root's parent is the root itself, so both search locations are the same folder.
    const fs::path root = fs::temp_directory_path().root_path();
    if (_find_widget_folder(root))
        GTEST_SKIP() << "this machine has a release folder at its root";
    Recorder rec;
    const Outcome out = run(root, rec.callback());
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.message, Message::no_folder);
    const native_string tail =
        native("Search locations:\n  ") + root.native() + native("\n  ") + root.native();
    ASSERT_GE(out.text.size(), tail.size());
    // Only the tail is compared, because the head is the fixed text the previous test checks.
    EXPECT_EQ(out.text.substr(out.text.size() - tail.size()), tail);
}

TEST(Run, ChosenFolderWithoutItsExecutableIsAnError) {
    TempDir dir;
    const fs::path app = dir.folder("app");
    const fs::path empty_release = dir.folder("app/" + P + "1");
    dir.file("app/" + P + "1/widget.exe");
    dir.file(P + "2/" + P + "2.exe"); // in the parent: never tried
    Recorder rec;
    // Once a folder is chosen, a missing executable ends the run with no_exe. Version 2 in the
    // parent is not tried, although it is higher.
    const Outcome out = run(app, rec.callback());
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.message, Message::no_exe);
    EXPECT_TRUE(rec.started.empty());
    EXPECT_EQ(out.text, native("Could not find the widget EXE inside:\n") + empty_release.native());
}

TEST(Run, FailedStartShowsTheSystemsText) {
    TempDir dir;
    const fs::path exe = dir.file("app/" + P + "1/" + P + "1.exe");
    Recorder rec;
    rec.failure = native("Access is denied.");
    const Outcome out = run(dir.path() / "app", rec.callback());
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.message, Message::launch_failed);
    // The callback's text comes after the executable's path and one empty line.
    EXPECT_EQ(out.text,
              native("Failed to launch:\n") + exe.native() + native("\n\nAccess is denied."));
}
