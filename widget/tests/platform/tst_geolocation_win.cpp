// The Windows location request, made for real. Under Wine, which has no geolocation class, it
// must fail with the system's text; on Windows it may also find a position.
#include "platform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Runs one request on a thread of its own, as the widget's worker does, and gives up waiting
// after a generous bound so that a hang fails the test instead of stalling it. prepare runs on
// that thread first.
std::optional<platform::GeoResult> request_on_thread(void (*prepare)() = nullptr) {
    auto promise = std::make_shared<std::promise<platform::GeoResult>>();
    auto future = promise->get_future();
    std::thread([promise, prepare] {
        if (prepare)
            prepare();
        promise->set_value(platform::request_geoposition());
    }).detach();
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

void expect_sound(const platform::GeoResult& r) {
    if (running_under_wine()) {
        EXPECT_FALSE(r.ok);
    }
    if (r.ok) {
        EXPECT_GE(r.latitude, -90.0);
        EXPECT_LE(r.latitude, 90.0);
        EXPECT_GE(r.longitude, -180.0);
        EXPECT_LE(r.longitude, 180.0);
    } else {
        EXPECT_FALSE(r.error.empty());
        // The system's own words, not a code of ours or a line break of FormatMessage.
        EXPECT_EQ(r.error.find("not implemented"), std::string::npos) << r.error;
        EXPECT_NE(r.error.back(), '\n') << r.error;
    }
}

TEST(Geolocation, RequestEndsWithPositionOrSystemText) {
    const auto r = request_on_thread();
    ASSERT_TRUE(r.has_value()) << "the request did not end";
    expect_sound(*r);
    if (running_under_wine()) {
        // Wine has the runtime but no geolocation class: the activation itself is refused.
        const bool class_refused = r->error.find("80040154") != std::string::npos ||
                                   r->error.find("Class not registered") != std::string::npos;
        EXPECT_TRUE(class_refused) << r->error;
    }
    std::printf("location request: ok=%d error=\"%s\"\n", r->ok ? 1 : 0, r->error.c_str());
}

TEST(Geolocation, RepeatedRequestsOnOneThreadEachEnd) {
    auto promise =
        std::make_shared<std::promise<std::pair<platform::GeoResult, platform::GeoResult>>>();
    auto future = promise->get_future();
    std::thread([promise] {
        auto first = platform::request_geoposition();
        auto second = platform::request_geoposition();
        promise->set_value({first, second});
    }).detach();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto [first, second] = future.get();
    expect_sound(first);
    expect_sound(second);
    EXPECT_EQ(first.ok, second.ok);
    EXPECT_EQ(first.error, second.error);
}

TEST(Geolocation, ThreadAlreadyInSingleThreadedApartment) {
    const auto r = request_on_thread([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); });
    ASSERT_TRUE(r.has_value()) << "the request did not end";
    expect_sound(*r);
}

} // namespace
