// The Win32 side of the platform layer, through the real calls (under Wine in the cross build).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "connection_settings_win.h"
#include "platform.h"
#include "platform_win_detail.h"
#include "wine_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lowers each byte as unsigned char, since a negative char passed to tolower is undefined; bytes
// outside ASCII stay as they are.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

TEST(AppUserModelId, NeverFails) {
    platform::set_app_user_model_id("re_vidod.de_ridero_rezuziz_adizov");
    using GetIdFn = HRESULT(WINAPI*)(PWSTR*);
    // The function is looked up at run time, so a shell32 without it gives null and the read-back
    // is skipped. The cast passes through a plain function pointer type before taking the real
    // signature.
    const auto get_id = reinterpret_cast<GetIdFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(LoadLibraryW(L"shell32.dll"), "GetCurrentProcessExplicitAppUserModelID")));
    PWSTR id = nullptr;
    // Where the system can tell, the id is the one given.
    if (get_id && SUCCEEDED(get_id(&id)) && id) {
        EXPECT_STREQ(id, L"re_vidod.de_ridero_rezuziz_adizov");
        // The returned id is the caller's to free with CoTaskMemFree.
        CoTaskMemFree(id);
    }
    // Odd input is the system's business, never a failure of ours.
    platform::set_app_user_model_id("");
    // 0xFF can never appear in UTF-8, so the conversion to wide text meets invalid input.
    platform::set_app_user_model_id("not \xFF UTF-8");
    platform::set_app_user_model_id(std::string(5000, 'x'));
}

TEST(ForceTopmost, NeverFailsOnABogusHandle) {
    // A null handle, an arbitrary number and the all-ones value: none names a window, and the call
    // must simply return.
    platform::force_topmost(0);
    platform::force_topmost(0x12345678);
    platform::force_topmost(~std::uintptr_t{0});
}

TEST(ForceTopmost, RaisesARealWindowWithoutMovingIt) {
    // The STATIC class needs no registration, and WS_POPUP gives no frame, so the window rectangle
    // is exactly 20 by 20.
    const HWND window = CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP, 0, 0, 20, 20, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        GTEST_SKIP() << "no window can be made here (no display)";
    platform::force_topmost(reinterpret_cast<std::uintptr_t>(window));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 20); // neither moved nor resized
    DestroyWindow(window);
}

TEST(ExecutablePath, IsThisTestProgram) {
    const std::string path = platform::executable_path();
    const std::string name = "tst_platform_win.exe";
    ASSERT_GE(path.size(), name.size());
    // Only the tail is compared, lowercased, because Windows file names may come back in any case.
    EXPECT_EQ(lower(path.substr(path.size() - name.size())), name) << path;
    EXPECT_NE(path.find('\\'), std::string::npos) << path; // the system's native form
    // executable_path returns UTF-8, so the path reaches std::filesystem through u8path rather
    // than the narrow code page.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(path))) << path;
}

TEST(NativeLineEnding, IsCarriageReturnLineFeed) {
    EXPECT_EQ(platform::native_line_ending(), "\r\n");
}

TEST(SystemProxy, PicksTheHttpsEntryUnlessBypassed) {
    struct Row {
        const char* description;
        const wchar_t* proxies;
        const wchar_t* bypass;
        const char* host;
        const char* expected;
    };
    // Each row gives the proxy list, the bypass list and a host; for example
    // "http=a:80;https=b:443" with no bypass yields "b:443" for an https request.
    const Row rows[] = {
        {"one proxy for every protocol", L"proxy.lan:8080", L"", "api.example", "proxy.lan:8080"},
        {"a proxy per protocol", L"http=a:80;https=b:443", L"", "api.example", "b:443"},
        {"entries separated by blanks, scheme in capitals", L"http=a:80 HTTPS=b:443", L"",
         "api.example", "b:443"},
        {"no entry for https", L"http=a:80;ftp=c:21", L"", "api.example", ""},
        {"an empty list", L"", L"", "api.example", ""},
        {"a bypassed domain", L"p:1", L"*.example;<local>", "api.example", ""},
        {"bypass patterns ignore case", L"p:1", L"API.EXAMPLE", "api.example", ""},
        {"<local> bypasses names without a dot", L"p:1", L"<local>", "intranet", ""},
        {"<local> keeps dotted names on the proxy", L"p:1", L"<local>", "api.example", "p:1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(platform::detail::https_proxy_from_lists(row.proxies, row.bypass, row.host),
                  row.expected);
    }
    // The user info, the port, the path and the query are dropped and the host is lowercased, so
    // "API.Example" becomes "api.example".
    EXPECT_EQ(platform::detail::url_host("https://user:pw@API.Example:443/v1/forecast?x=1"),
              "api.example");
    // An IPv6 literal keeps its brackets, so its colons are not taken for a port separator.
    EXPECT_EQ(platform::detail::url_host("https://[::1]:8443/"), "[::1]");
}

// A manual proxy in the current user's connection settings.
class ConnectionSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // It rewrites the user's own proxy settings, so only in a Wine prefix made for tests.
        if (!running_under_wine())
            GTEST_SKIP() << "changes the user's connection settings";
        // Made only after the Wine check, so a skipped test never touches the settings.
        _settings = std::make_unique<ConnectionSettingsOverride>();
    }
    void write(unsigned long flags, const std::string& proxy, const std::string& bypass,
               const std::string& script) {
        // A failed ASSERT returns only from this helper; the test goes on with whatever settings
        // were there before.
        ASSERT_TRUE(_settings->write(flags, proxy, bypass, script));
    }

private:
    std::unique_ptr<ConnectionSettingsOverride> _settings;
};

TEST_F(ConnectionSettings, ManualProxyIsUsedAndAScriptIsLeftToTheClient) {
    constexpr unsigned long DIRECT = ConnectionSettingsOverride::DIRECT,
                            PROXY = ConnectionSettingsOverride::PROXY,
                            SCRIPT = ConnectionSettingsOverride::SCRIPT;
    write(DIRECT, "", "", "");
    // DIRECT alone means no proxy, so the result is empty.
    EXPECT_EQ(platform::system_proxy_for("https://api.example/v1/forecast"), "");

    write(DIRECT | PROXY, "http=a:80;https=proxy.test:3128", "<local>", "");
    EXPECT_EQ(platform::system_proxy_for("https://api.example/v1/forecast"), "proxy.test:3128");
    // The "<local>" bypass sends a host without a dot direct, while a dotted host still uses the
    // https entry.
    EXPECT_EQ(platform::system_proxy_for("https://intranet/x"), "");

    write(DIRECT | PROXY | SCRIPT, "proxy.test:3128", "", "http://wpad.test/proxy.pac");
    // With a configuration script set, the manual proxy is not reported and the choice is left to
    // the client.
    EXPECT_EQ(platform::system_proxy_for("https://api.example/v1/forecast"), "");
}
