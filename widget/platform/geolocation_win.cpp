// The Windows location service through the Windows Runtime's Geolocator, called through its
// binary interface: the runtime functions are looked up by name when a request is made, so a
// system without them (or without the geolocation class) gives a clean failure with the system's
// own text instead of a start-up error.
#include "geolocation_interfaces_win.h"
#include "platform.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace platform {

namespace {

using namespace winrt;

// One reference to a runtime object, released when it goes.
template <class Vtbl> class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (_p)
            (*static_cast<const InspectableVtbl* const*>(_p))->Release(_p);
    }
    void** put() { return &_p; }
    void* get() const { return _p; }
    const Vtbl& vtbl() const { return **static_cast<const Vtbl* const*>(_p); }
    explicit operator bool() const { return _p != nullptr; }

private:
    void* _p = nullptr;
};

using RoInitializeFn = HRESULT(WINAPI*)(int type);
using RoUninitializeFn = void(WINAPI*)();
using RoActivateInstanceFn = HRESULT(WINAPI*)(RuntimeString class_id, void** instance);
using WindowsCreateStringFn = HRESULT(WINAPI*)(const wchar_t* text, UINT32 length,
                                               RuntimeString* out);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(RuntimeString text);
constexpr int RO_INIT_MULTITHREADED_ = 1;

std::string utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system's message for an error code without its trailing line break; "" when it has none.
std::string system_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer ? utf8(buffer, static_cast<int>(length)) : std::string();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string code_text(DWORD code) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "error 0x%08lX", static_cast<unsigned long>(code));
    return hex;
}

std::string system_message(DWORD code) {
    const std::string text = system_text(code);
    return text.empty() ? code_text(code) : text;
}

std::string hresult_message(HRESULT hr) {
    std::string text = system_text(static_cast<DWORD>(hr));
    // Some systems (Wine among them) know a Win32 error only by its own number, not in the form
    // wrapped as an HRESULT.
    if (text.empty() && HRESULT_FACILITY(hr) == FACILITY_WIN32)
        text = system_text(static_cast<DWORD>(HRESULT_CODE(hr)));
    return text.empty() ? code_text(static_cast<DWORD>(hr)) : text;
}

GeoResult failure(std::string error) {
    GeoResult r;
    r.error = std::move(error);
    return r;
}

template <class Fn> Fn function(HMODULE module, const char* name) {
    // The detour through a pointer to a function without parameters is the sanctioned way to
    // convert what GetProcAddress returns.
    using Plain = void (*)();
    return reinterpret_cast<Fn>(reinterpret_cast<Plain>(GetProcAddress(module, name)));
}

struct Runtime {
    RoInitializeFn initialize = nullptr;
    RoUninitializeFn uninitialize = nullptr;
    RoActivateInstanceFn activate = nullptr;
    WindowsCreateStringFn create_string = nullptr;
    WindowsDeleteStringFn delete_string = nullptr;
};

// Looks up the runtime's functions; "" when all are there, else what is missing.
std::string load_runtime(HMODULE module, Runtime& rt) {
    rt.initialize = function<RoInitializeFn>(module, "RoInitialize");
    rt.uninitialize = function<RoUninitializeFn>(module, "RoUninitialize");
    rt.activate = function<RoActivateInstanceFn>(module, "RoActivateInstance");
    rt.create_string = function<WindowsCreateStringFn>(module, "WindowsCreateString");
    rt.delete_string = function<WindowsDeleteStringFn>(module, "WindowsDeleteString");
    const std::pair<bool, const char*> needed[] = {
        {rt.initialize != nullptr, "RoInitialize"},
        {rt.uninitialize != nullptr, "RoUninitialize"},
        {rt.activate != nullptr, "RoActivateInstance"},
        {rt.create_string != nullptr, "WindowsCreateString"},
        {rt.delete_string != nullptr, "WindowsDeleteString"},
    };
    for (const auto& [found, name] : needed)
        if (!found)
            return std::string(name) + ": " + system_message(ERROR_PROC_NOT_FOUND);
    return {};
}

// Waits for the operation to leave the started state, at most time_limit. The location service
// usually ends a request itself, with a position, an error or a time-out of its own; one that
// never does is cancelled and closed here, so the lookup can go on without it.
GeoResult await_position(const Ref<GeopositionOperationVtbl>& operation,
                         std::chrono::milliseconds time_limit) {
    Ref<AsyncInfoVtbl> info;
    HRESULT hr =
        operation.vtbl().inspectable.QueryInterface(operation.get(), &IID_ASYNC_INFO, info.put());
    if (FAILED(hr))
        return failure(hresult_message(hr));

    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    INT32 status = ASYNC_STARTED;
    for (;;) {
        hr = info.vtbl().get_Status(info.get(), &status);
        if (FAILED(hr))
            return failure(hresult_message(hr));
        if (status != ASYNC_STARTED)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            info.vtbl().Cancel(info.get());
            info.vtbl().Close(info.get());
            return failure(LOCATION_SERVICE_SILENT);
        }
        Sleep(20);
    }
    if (status == ASYNC_CANCELED) {
        info.vtbl().Close(info.get());
        return failure(system_message(ERROR_CANCELLED));
    }
    if (status != ASYNC_COMPLETED) {
        HRESULT code = E_FAIL;
        if (FAILED(info.vtbl().get_ErrorCode(info.get(), &code)) || SUCCEEDED(code))
            code = E_FAIL;
        info.vtbl().Close(info.get());
        return failure(hresult_message(code));
    }

    Ref<GeopositionVtbl> position;
    hr = operation.vtbl().GetResults(operation.get(), position.put());
    info.vtbl().Close(info.get());
    if (FAILED(hr))
        return failure(hresult_message(hr));
    if (!position)
        return failure(hresult_message(E_POINTER));

    Ref<GeocoordinateVtbl> coordinate;
    hr = position.vtbl().get_Coordinate(position.get(), coordinate.put());
    if (FAILED(hr))
        return failure(hresult_message(hr));
    if (!coordinate)
        return failure(hresult_message(E_POINTER));

    GeoResult r;
    hr = coordinate.vtbl().get_Latitude(coordinate.get(), &r.latitude);
    if (SUCCEEDED(hr))
        hr = coordinate.vtbl().get_Longitude(coordinate.get(), &r.longitude);
    if (FAILED(hr))
        return failure(hresult_message(hr));
    r.ok = true;
    return r;
}

GeoResult locate(const Runtime& rt, std::chrono::milliseconds time_limit) {
    static const wchar_t CLASS_NAME[] = L"Windows.Devices.Geolocation.Geolocator";
    RuntimeString class_id = nullptr;
    HRESULT hr = rt.create_string(
        CLASS_NAME, static_cast<UINT32>(sizeof(CLASS_NAME) / sizeof(wchar_t) - 1), &class_id);
    if (FAILED(hr))
        return failure(hresult_message(hr));

    Ref<InspectableVtbl> instance;
    hr = rt.activate(class_id, instance.put());
    rt.delete_string(class_id);
    if (FAILED(hr))
        return failure(hresult_message(hr));
    if (!instance)
        return failure(hresult_message(E_POINTER));

    Ref<GeolocatorVtbl> geolocator;
    hr = instance.vtbl().QueryInterface(instance.get(), &IID_GEOLOCATOR, geolocator.put());
    if (FAILED(hr))
        return failure(hresult_message(hr));

    Ref<GeopositionOperationVtbl> operation;
    hr = geolocator.vtbl().GetGeopositionAsync(geolocator.get(), operation.put());
    if (FAILED(hr))
        return failure(hresult_message(hr));
    if (!operation)
        return failure(hresult_message(E_POINTER));
    return await_position(operation, time_limit);
}

} // namespace

GeoResult request_geoposition() {
    return request_geoposition_within(GEOPOSITION_TIME_LIMIT);
}

GeoResult request_geoposition_within(std::chrono::milliseconds time_limit) {
    // Only from the system folder, so no file planted beside the program is loaded in its place.
    const HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!combase)
        return failure("combase.dll: " + system_message(GetLastError()));

    GeoResult result;
    Runtime rt;
    const std::string missing = load_runtime(combase, rt);
    if (!missing.empty()) {
        result = failure(missing);
    } else {
        // The calling thread joins the multithreaded apartment for this request. A thread that
        // is already in a single-threaded apartment keeps it; the Geolocator works from both.
        const HRESULT init = rt.initialize(RO_INIT_MULTITHREADED_);
        if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
            result = failure(hresult_message(init));
        } else {
            result = locate(rt, time_limit);
            if (SUCCEEDED(init))
                rt.uninitialize();
        }
    }
    FreeLibrary(combase);
    return result;
}

} // namespace platform
