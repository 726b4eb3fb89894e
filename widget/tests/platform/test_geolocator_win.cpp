/*
 * Registers the test DLL's full path as DllPath under the class's key in HKEY_LOCAL_MACHINE, and
 * loads that same DLL here so its exported functions read the tallies the class's objects keep.
 * The constructor notes whether the key already existed and what DllPath it held before writing
 * anything. The destructor clears the mode variable, then either deletes the key it made or puts
 * the old DllPath back. set_mode, counts and all_released work through the loaded module and this
 * process's environment, which the in-process class reads on each request.
 */
#include "test_geolocator.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <thread>
#include <vector>

namespace {

const wchar_t CLASS_KEY[] =
    L"Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\Windows.Devices.Geolocation."
    L"Geolocator";

// Converts in two passes: the first asks for the length in wide characters, the second converts.
// Empty or unconvertible text gives an empty string.
std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Converts back to UTF-8 with the same two passes. Empty or unconvertible text again gives an
// empty string.
std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// The first query gives the size in bytes. One extra zeroed wide character keeps the text
// terminated even when the stored value lacks a terminator, and the wstring stops at the first
// NUL. A REG_EXPAND_SZ value comes back unexpanded, and any other type gives no value.
std::optional<std::wstring> read_dll_path(HKEY key) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"DllPath", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, L"DllPath", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer.data());
}

// The byte count includes the terminating NUL.
LSTATUS write_string(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS write_number(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

std::string status_text(const char* what, LSTATUS code) {
    return std::string(what) + " failed with code " + std::to_string(code);
}

using CountsFn = void(WINAPI*)(TestGeolocatorCounts*);
using ResetFn = void(WINAPI*)();

// Casts GetProcAddress's result through a plain function pointer type first, the form GCC's
// cast-function-type warning accepts. A missing export gives null.
template <class Fn> Fn function(HMODULE module, const char* name) {
    using Plain = void (*)();
    return reinterpret_cast<Fn>(reinterpret_cast<Plain>(GetProcAddress(module, name)));
}

} // namespace

struct TestGeolocatorClass::Module {
    HMODULE handle = nullptr;
    std::wstring path;
    CountsFn counts = nullptr;
    ResetFn reset = nullptr;
    // FreeLibrary drops only this object's load of the module. A load the runtime made keeps it in
    // memory.
    ~Module() {
        if (handle)
            FreeLibrary(handle);
    }
};

std::string test_geolocator_module() {
    // The build gives the path with forward slashes, which the loader does not promise to take.
    std::string path = ORVANE_TEST_GEOLOCATOR_DLL;
    // C:/x/y.dll becomes C:\x\y.dll, and no other character changes.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::optional<std::string> registered_geolocator_module() {
    HKEY key = nullptr;
    // Opens the key read-only. A missing key, or a DllPath that is absent or not a string, both
    // give no value.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CLASS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    const std::optional<std::wstring> path = read_dll_path(key);
    RegCloseKey(key);
    if (!path)
        return std::nullopt;
    return utf8(*path);
}

TestGeolocatorClass::TestGeolocatorClass()
    : _module(std::make_unique<Module>()) {
    // Loaded here as well, by the same full path the registry gives the runtime, so that both
    // reach the one module and its counts.
    _module->handle = LoadLibraryW(wide(test_geolocator_module()).c_str());
    if (!_module->handle) {
        _error = status_text("loading the test class", static_cast<LSTATUS>(GetLastError()));
        return;
    }
    // Doubles the buffer until the name fits. GetModuleFileNameW returns the buffer size when it
    // truncates, so a 300-character path fails at 260 and then fits in 520.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(_module->handle, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            _module->path.assign(path.data(), n);
            break;
        }
        path.resize(path.size() * 2);
    }
    _module->counts = function<CountsFn>(_module->handle, "test_geolocator_counts");
    _module->reset = function<ResetFn>(_module->handle, "test_geolocator_reset_counts");
    // Both exports must be present before the registry is touched, so a DLL without them is never
    // registered.
    if (!_module->counts || !_module->reset) {
        _error = "the test class lacks its count functions";
        return;
    }

    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the key or opens an existing one. The disposition tells which, and that decides what
    // the destructor undoes.
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, CLASS_KEY, 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, &disposition);
    if (status != ERROR_SUCCESS) {
        _error = status_text("opening the class's registry key", status);
        return;
    }
    _key_was_there = disposition == REG_OPENED_EXISTING_KEY;
    if (_key_was_there)
        _previous_dll_path = read_dll_path(key);
    status = write_string(key, L"DllPath", _module->path);
    // An in-process class usable from any apartment, as Windows expects a registration to say.
    if (status == ERROR_SUCCESS && !_key_was_there)
        status = write_number(key, L"ActivationType", 0);
    // An existing key keeps its ActivationType and Threading: only its DllPath is replaced, and
    // only DllPath is put back later.
    if (status == ERROR_SUCCESS && !_key_was_there)
        status = write_number(key, L"Threading", 0);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        _error = status_text("registering the test class", status);
}

TestGeolocatorClass::~TestGeolocatorClass() {
    // Unsets the variable first, so any request made after this reads an empty mode and is refused
    // with E_INVALIDARG.
    SetEnvironmentVariableA(TEST_GEOLOCATOR_MODE_VARIABLE, nullptr);
    if (!_key_was_there) {
        // The constructor made this key, so it goes as a whole, together with the ActivationType
        // and Threading written into it.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, CLASS_KEY);
    } else {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CLASS_KEY, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            // A key that held no string DllPath before loses the one written for the test.
            if (_previous_dll_path)
                write_string(key, L"DllPath", *_previous_dll_path);
            else
                RegDeleteValueW(key, L"DllPath");
            RegCloseKey(key);
        }
    }
}

void TestGeolocatorClass::set_mode(const std::string& mode) {
    // current_mode reads each new request's mode from this process's environment, because the
    // class runs in-process. The counts restart only after the variable is set.
    SetEnvironmentVariableW(wide(TEST_GEOLOCATOR_MODE_VARIABLE).c_str(), wide(mode).c_str());
    if (_module->reset)
        _module->reset();
}

TestGeolocatorCounts TestGeolocatorClass::counts() const {
    TestGeolocatorCounts c;
    // Gives zeros when the module or its exports failed to load.
    if (_module->counts)
        _module->counts(&c);
    return c;
}

bool TestGeolocatorClass::all_released(std::chrono::milliseconds bound) const {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Polls every 10 ms and always checks at least once. With a bound of 0, it returns true only
    // when nothing is alive at the first look.
    while (counts().live_objects != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
