#pragma once
// The test geolocation class (test_geolocator_dll_win.cpp) from a test's side: registering it as
// Windows.Devices.Geolocation.Geolocator in the registry of the prefix the test runs in,
// choosing what its requests do, and reading what it saw. Windows builds only.

#include "wine_check.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// What the class has seen. Shared with the DLL, which fills it in.
struct TestGeolocatorCounts {
    long live_objects = 0; // objects of the class not yet released, factories included
    long requests = 0;     // position requests since the mode was last set
    long cancels = 0;      // calls of Cancel on a request since then
    long closes = 0;       // calls of Close on a request since then
};

// The environment variable from which the class reads the mode of each new request.
inline constexpr const char* TEST_GEOLOCATOR_MODE_VARIABLE = "ORVANE_TEST_GEOLOCATOR";

// Registers the class for its lifetime and then puts back what the registry held before.
class TestGeolocatorClass {
public:
    TestGeolocatorClass();
    ~TestGeolocatorClass();
    TestGeolocatorClass(const TestGeolocatorClass&) = delete;
    TestGeolocatorClass& operator=(const TestGeolocatorClass&) = delete;

    // "" when the class is registered, else why not.
    const std::string& error() const { return _error; }

    // What the requests made from now on do, one of:
    //   "position <latitude> <longitude>"  completes with that coordinate
    //   "error <code in hex>"              ends in the error state with that HRESULT
    //   "cancelled"                        ends in the cancelled state
    //   "null-coordinate"                  completes with a position that has no coordinate
    //   "never"                            stays started until it is cancelled
    // optionally followed by "after <ms>", the time until the request ends (default 50 ms).
    // Also starts the call counts afresh.
    void set_mode(const std::string& mode);

    TestGeolocatorCounts counts() const;

    // Waits up to bound until every object of the class has been released: its own threads let
    // go of a request a moment after ending it. False when some are still alive then.
    bool all_released(std::chrono::milliseconds bound) const;

private:
    struct Module;
    std::unique_ptr<Module> _module;
    std::string _error;
    bool _key_was_there = false;
    std::optional<std::wstring> _previous_dll_path;
};

// The module registered for Windows.Devices.Geolocation.Geolocator in the registry this process
// sees (UTF-8), or no value when the class is not registered there.
std::optional<std::string> registered_geolocator_module();

// The UTF-8 path of the test class's DLL.
std::string test_geolocator_module();
