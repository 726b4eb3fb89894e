// The Windows location request, made for real: first against whatever the prefix (or system)
// registers as the geolocation class, then against the test class registered for each case, so
// that the wait, the results, the error texts, the time limit and the releases all run.
#include "platform.h"
#include "test_geolocator.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The system's own message for a Win32 error code, as a user would read it.
std::string system_words(DWORD code) {
    char* buffer = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = buffer ? std::string(buffer, n) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Runs one request on a thread of its own, as the widget's worker does, and gives up waiting
// after a generous bound so that a hang fails the test instead of stalling it. prepare runs on
// that thread first.
std::optional<platform::GeoResult>
request_on_thread(std::chrono::milliseconds limit = platform::GEOPOSITION_TIME_LIMIT,
                  void (*prepare)() = nullptr) {
    auto promise = std::make_shared<std::promise<platform::GeoResult>>();
    auto future = promise->get_future();
    std::thread([promise, prepare, limit] {
        if (prepare)
            prepare();
        promise->set_value(platform::request_geoposition_within(limit));
    }).detach();
    if (future.wait_for(60s) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

void expect_sound(const platform::GeoResult& r) {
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

} // namespace

// What the prefix itself registers decides what to expect: Wine has no geolocation class of its
// own, so there the activation is refused; a class that a newer Wine (or Windows) brings must
// give a position or the system's text.
TEST(Geolocation, RequestFollowsThePrefixsOwnRegistration) {
    const std::optional<std::string> module = registered_geolocator_module();
    const auto r = request_on_thread();
    ASSERT_TRUE(r.has_value()) << "the request did not end";
    expect_sound(*r);
    if (!module) {
        EXPECT_FALSE(r->ok);
        const bool class_refused = r->error.find("80040154") != std::string::npos ||
                                   r->error.find("Class not registered") != std::string::npos;
        EXPECT_TRUE(class_refused) << r->error;
    }
    std::printf("registered class: %s; location request: ok=%d error=\"%s\"\n",
                module ? module->c_str() : "none", r->ok ? 1 : 0, r->error.c_str());
}

namespace {

// The test class registered for one test, and put back out of the registry after it.
class WithTestClass : public ::testing::Test {
protected:
    void SetUp() override {
        if (!geolocator.error().empty()) {
            // Windows keeps its own class's key out of reach of a test without administrator
            // rights; Wine's prefix always lets the test register it.
            if (running_under_wine())
                FAIL() << geolocator.error();
            GTEST_SKIP() << geolocator.error();
        }
        ASSERT_EQ(registered_geolocator_module(), test_geolocator_module());
    }

    // After every request: it was made once, closed once, and nothing of it is left alive.
    void expect_released(long cancels) {
        const TestGeolocatorCounts c = geolocator.counts();
        EXPECT_EQ(c.requests, 1);
        EXPECT_EQ(c.cancels, cancels);
        EXPECT_EQ(c.closes, 1);
        EXPECT_TRUE(geolocator.all_released(5s))
            << geolocator.counts().live_objects << " objects still alive";
    }

    TestGeolocatorClass geolocator;
};

struct ModeCase {
    const char* name;
    const char* mode;
    std::chrono::milliseconds limit;
    bool ok;
    double latitude;
    double longitude;
    // The failure text expected, when the request fails.
    std::string (*error)();
    long cancels;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestAgainstTheTestClass : public WithTestClass,
                                   public ::testing::WithParamInterface<ModeCase> {};

const ModeCase MODE_CASES[] = {
    {"a position", "position 48.856614 2.352222", 30s, true, 48.856614, 2.352222, nullptr, 0},
    {"a position that takes longer than the polls but less than the limit",
     "position -33.868820 -151.209296 after 1500", 10s, true, -33.86882, -151.209296, nullptr, 0},
    {"access denied gives the system's message", "error 0x80070005", 30s, false, 0, 0,
     [] { return system_words(ERROR_ACCESS_DENIED); }, 0},
    {"an error the system has no words for gives its code", "error 0x80ab0001", 30s, false, 0, 0,
     [] { return std::string("error 0x80AB0001"); }, 0},
    {"a cancelled request", "cancelled", 30s, false, 0, 0,
     [] { return system_words(ERROR_CANCELLED); }, 0},
    {"a position without a coordinate", "null-coordinate", 30s, false, 0, 0,
     [] {
         const std::string words = system_words(static_cast<DWORD>(E_POINTER));
         return words.empty() ? std::string("error 0x80004003") : words;
     },
     0},
    {"a request that never ends is cancelled at the limit", "never", 300ms, false, 0, 0,
     [] { return std::string(platform::LOCATION_SERVICE_SILENT); }, 1},
};

} // namespace

TEST_P(RequestAgainstTheTestClass, EndsAsTheClassSaysAndReleasesEverything) {
    const ModeCase& c = GetParam();
    geolocator.set_mode(c.mode);
    const auto started = std::chrono::steady_clock::now();
    const auto r = request_on_thread(c.limit);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(r.has_value()) << "the request did not end";
    EXPECT_EQ(r->ok, c.ok) << r->error;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(r->latitude, c.latitude);
        EXPECT_DOUBLE_EQ(r->longitude, c.longitude);
        EXPECT_EQ(r->error, "");
    } else {
        EXPECT_EQ(r->error, c.error());
        expect_sound(*r);
    }
    if (c.cancels) {
        EXPECT_GE(took, c.limit);
    }
    expect_released(c.cancels);
}

INSTANTIATE_TEST_SUITE_P(Modes, RequestAgainstTheTestClass, ::testing::ValuesIn(MODE_CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(WithTestClass, RepeatedRequestsOnOneThreadEachEnd) {
    geolocator.set_mode("position 1.5 -2.25");
    auto promise =
        std::make_shared<std::promise<std::pair<platform::GeoResult, platform::GeoResult>>>();
    auto future = promise->get_future();
    std::thread([promise] {
        auto first = platform::request_geoposition();
        auto second = platform::request_geoposition();
        promise->set_value({first, second});
    }).detach();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
    const auto [first, second] = future.get();
    for (const auto& r : {first, second}) {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_DOUBLE_EQ(r.latitude, 1.5);
        EXPECT_DOUBLE_EQ(r.longitude, -2.25);
    }
    EXPECT_EQ(geolocator.counts().requests, 2);
    EXPECT_EQ(geolocator.counts().closes, 2);
    EXPECT_TRUE(geolocator.all_released(5s));
}

TEST_F(WithTestClass, ThreadAlreadyInSingleThreadedApartment) {
    geolocator.set_mode("position 10 20");
    const auto r = request_on_thread(platform::GEOPOSITION_TIME_LIMIT,
                                     [] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); });
    ASSERT_TRUE(r.has_value()) << "the request did not end";
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_DOUBLE_EQ(r->latitude, 10.0);
    expect_released(0);
}
