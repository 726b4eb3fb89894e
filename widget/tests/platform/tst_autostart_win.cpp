// The Run-key value, written and deleted through the real registry (under Wine in the cross
// build). A value name of the test's own keeps real entries untouched.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform.h"
#include "platform_win_detail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string test_value_name() {
    return "orvane_autostart_test_" + std::to_string(GetCurrentProcessId());
}

// Reads the value back through a handle of its own, as another program would see it.
struct Stored {
    LSTATUS status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::wstring data;
};

Stored read_back(const std::string& name) {
    Stored s;
    const std::wstring wname = platform::detail::wide(name);
    DWORD bytes = 0;
    s.status = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, wname.c_str(), RRF_RT_ANY, &s.type, nullptr,
                            &bytes);
    if (s.status != ERROR_SUCCESS)
        return s;
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    s.status = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, wname.c_str(), RRF_RT_REG_SZ, &s.type,
                            buffer.data(), &bytes);
    buffer.resize(wcslen(buffer.c_str()));
    s.data = buffer;
    return s;
}

class RunValue : public ::testing::Test {
protected:
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, platform::detail::wide(name).c_str());
            RegCloseKey(key);
        }
    }
    const std::string name = test_value_name();
};

} // namespace

TEST_F(RunValue, WriteReplacesAnyEarlierValueAndDeleteRemovesIt) {
    // An earlier value of the same name but another type, as another tool might leave it.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(key, platform::detail::wide(name).c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const std::string cmd = "\"C:\\Program Files\\Orvane \xC3\xA9t\xC3\xA9\\widget.exe\"";
    EXPECT_EQ(platform::set_autostart(true, name, cmd), std::make_pair(true, std::string()));
    Stored s = read_back(name);
    ASSERT_EQ(s.status, ERROR_SUCCESS);
    EXPECT_EQ(s.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(s.data, L"\"C:\\Program Files\\Orvane \u00e9t\u00e9\\widget.exe\"");

    // A second write replaces the first.
    EXPECT_TRUE(platform::set_autostart(true, name, "\"D:\\w.exe\"").first);
    EXPECT_EQ(read_back(name).data, L"\"D:\\w.exe\"");

    EXPECT_EQ(platform::set_autostart(false, name, cmd), std::make_pair(true, std::string()));
    EXPECT_EQ(read_back(name).status, ERROR_FILE_NOT_FOUND);

    // Deleting what is not there is what was asked for.
    EXPECT_EQ(platform::set_autostart(false, name, cmd), std::make_pair(true, std::string()));
}

TEST_F(RunValue, MissingKeyIsNotCreatedAndNamesTheWindowsError) {
    const std::wstring missing =
        L"Software\\orvane_test_missing_" + std::to_wstring(GetCurrentProcessId()) + L"\\Run";
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "write" : "delete");
        const auto [ok, error] = platform::detail::set_run_value(missing, enabled, name, "\"x\"");
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind("RegOpenKeyExW failed: ", 0), 0u) << error;
        EXPECT_NE(error.find("(code 2)"), std::string::npos) << error;
        // The system's own text stands between the two.
        EXPECT_GT(error.size(), std::string("RegOpenKeyExW failed:  (code 2)").size()) << error;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, missing.c_str(), 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
}
