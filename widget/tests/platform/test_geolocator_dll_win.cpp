// A geolocation class for the tests: registered in the test prefix as
// Windows.Devices.Geolocation.Geolocator, the runtime serves it from this DLL through
// DllGetActivationFactory, so the widget's own request runs against it unchanged. Each position
// request reads what it does from the environment variable named in test_geolocator.h (the
// modes are listed there) and ends on a thread of its own, as the system's service does. The
// class counts its living objects and the calls of Cancel and Close, for the tests to check
// that the request let go of everything.
#include "geolocation_interfaces_win.h"
#include "test_geolocator.h"

#include <atomic>
#include <cstddef>
#include <sstream>
#include <string>

namespace {

using namespace platform::winrt;

// The runtime's answers to a call in the wrong state of an operation.
constexpr HRESULT ILLEGAL_STATE_CHANGE = static_cast<HRESULT>(0x8000000DL);
// get_results answers this in any state but completed. close answers the value above while the
// request is still started.
constexpr HRESULT ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000EL);

// Process-wide tallies shared by every object of the module. They are atomic because requests end
// on their own threads while a test reads them through test_geolocator_counts.
struct Counts {
    std::atomic<long> live{0};
    std::atomic<long> requests{0};
    std::atomic<long> cancels{0};
    std::atomic<long> closes{0};
};
Counts counts;

// A runtime object's reference count, which also keeps the count of living objects.
struct RefCount {
    // Starts at 1 for the creator's reference, so a new object needs no AddRef. live follows the
    // owning object's construction and destruction.
    std::atomic<ULONG> refs{1};
    RefCount() { ++counts.live; }
    ~RefCount() { --counts.live; }
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
};

bool is(const GUID& a, const GUID& b) {
    return IsEqualGUID(a, b) != 0;
}

// These three IIDs give the object's first interface pointer. Answering IAgileObject declares the
// object usable from any apartment without marshalling.
bool is_object_itself(const GUID& iid) {
    return is(iid, IID_UNKNOWN) || is(iid, IID_INSPECTABLE) || is(iid, IID_AGILE_OBJECT);
}

// Fills every interface slot the tests do not use, without touching any out parameter.
HRESULT STDMETHODCALLTYPE not_here(void*) {
    return E_NOTIMPL;
}

// Gives an empty IID list: a count of 0 and no array for the caller to free.
HRESULT STDMETHODCALLTYPE no_iids(void*, ULONG* count, GUID** iids) {
    if (!count || !iids)
        return E_POINTER;
    *count = 0;
    *iids = nullptr;
    return S_OK;
}

// Clears the out string before failing, so the caller holds no stale value.
HRESULT STDMETHODCALLTYPE no_class_name(void*, RuntimeString* name) {
    if (name)
        *name = nullptr;
    return E_NOTIMPL;
}

// Always reports trust level 0, the runtime's base trust.
HRESULT STDMETHODCALLTYPE base_trust(void*, INT32* level) {
    if (!level)
        return E_POINTER;
    *level = 0;
    return S_OK;
}

// The IInspectable part of one interface of an object. A Facet names the object type and how to
// get from the interface pointer to the object; the object answers which interface pointer an
// IID gives.
template <class Facet> ULONG STDMETHODCALLTYPE add_ref(void* self) {
    // Counts on the object rather than the interface, so references taken through IAsyncInfo and
    // through the primary pointer add up in one count.
    return ++Facet::from(self)->count.refs;
}

template <class Facet> ULONG STDMETHODCALLTYPE release(void* self) {
    auto* object = Facet::from(self);
    // The release that brings refs to 0 deletes the object through its own type. Its destructor
    // releases what it holds, and its RefCount lowers live.
    const ULONG left = --object->count.refs;
    if (left == 0)
        delete object;
    return left;
}

// interface_for returns null for an unknown IID, which leaves out null. On success the caller gets
// one new reference, which a Release must balance.
template <class Facet> HRESULT STDMETHODCALLTYPE query(void* self, const GUID* iid, void** out) {
    if (!iid || !out)
        return E_POINTER;
    *out = Facet::from(self)->interface_for(*iid);
    if (!*out)
        return E_NOINTERFACE;
    ++Facet::from(self)->count.refs;
    return S_OK;
}

// Gives the six IInspectable slots that every vtable below starts with; release_interface depends
// on that shared head.
template <class Facet> constexpr InspectableVtbl inspectable() {
    return {query<Facet>, add_ref<Facet>, release<Facet>, no_iids, no_class_name, base_trust};
}

// The first member is the interface pointer, so the object's address is the interface's.
template <class Object> struct Primary {
    static Object* from(void* self) { return static_cast<Object*>(self); }
};

// Calls Release through the vtable at the start of any of these objects. A null pointer is
// skipped, so destructors can release members that may be empty.
void release_interface(void* p) {
    if (p)
        (*static_cast<const InspectableVtbl* const*>(p))->Release(p);
}

// Holds one mode's latitude and longitude. finish creates it and a Position owns it.
struct Coordinate {
    const GeocoordinateVtbl* vtbl;
    RefCount count;
    double latitude = 0.0;
    double longitude = 0.0;

    void* interface_for(const GUID& iid) { return is_object_itself(iid) ? this : nullptr; }

    static HRESULT STDMETHODCALLTYPE get_latitude(void* self, double* value) {
        if (!value)
            return E_POINTER;
        *value = static_cast<Coordinate*>(self)->latitude;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE get_longitude(void* self, double* value) {
        if (!value)
            return E_POINTER;
        *value = static_cast<Coordinate*>(self)->longitude;
        return S_OK;
    }
};
// Only latitude and longitude are answered; the six slots after them return E_NOTIMPL.
const GeocoordinateVtbl COORDINATE_VTBL = {inspectable<Primary<Coordinate>>(),
                                           Coordinate::get_latitude,
                                           Coordinate::get_longitude,
                                           not_here,
                                           not_here,
                                           not_here,
                                           not_here,
                                           not_here,
                                           not_here};

struct Position {
    const GeopositionVtbl* vtbl;
    RefCount count;
    Coordinate* coordinate = nullptr; // one reference held, or none for "null-coordinate"

    ~Position() { release_interface(coordinate); }
    void* interface_for(const GUID& iid) { return is_object_itself(iid) ? this : nullptr; }

    // Hands out a new reference to the coordinate. For null-coordinate it gives null with S_OK, so
    // a caller must check the pointer and not only the HRESULT.
    static HRESULT STDMETHODCALLTYPE get_coordinate(void* self, void** out) {
        if (!out)
            return E_POINTER;
        Coordinate* c = static_cast<Position*>(self)->coordinate;
        if (c)
            ++c->count.refs;
        *out = c;
        return S_OK;
    }
};
const GeopositionVtbl POSITION_VTBL = {inspectable<Primary<Position>>(), Position::get_coordinate,
                                       not_here};

// What one request does, read from the environment when it is made.
struct Mode {
    // Stays unknown when the variable is unset, unreadable or names no mode, and such a request is
    // refused.
    enum Kind { position, error, cancelled, null_coordinate, never, unknown } kind = unknown;
    double latitude = 0.0;
    double longitude = 0.0;
    HRESULT code = S_OK;
    DWORD after_ms = 50;
};

Mode current_mode() {
    char buffer[256] = {};
    // Reads the variable afresh on every request, so set_mode reaches the next request without
    // reloading anything.
    const DWORD n =
        GetEnvironmentVariableA(TEST_GEOLOCATOR_MODE_VARIABLE, buffer, sizeof buffer - 1);
    // The buffer takes up to 255 characters. A longer value makes GetEnvironmentVariableA return
    // the size it needs, at least 256, and it is then read as empty, like an unset variable, which
    // returns 0.
    std::istringstream in(std::string(buffer, n < sizeof buffer ? n : 0));
    Mode m;
    std::string word;
    in >> word;
    // position needs both numbers: "position 1.5" fails the second read, matches none of the later
    // words and stays unknown.
    if (word == "position" && in >> m.latitude >> m.longitude) {
        m.kind = Mode::position;
    } else if (word == "error") {
        unsigned long code = 0;
        // Reads the code as hex with no prefix: "error 80004005" gives 0x80004005, taken bit for
        // bit as an HRESULT. std::dec restores the base for the after value.
        if (in >> std::hex >> code >> std::dec) {
            m.kind = Mode::error;
            m.code = static_cast<HRESULT>(code);
        }
    } else if (word == "cancelled") {
        m.kind = Mode::cancelled;
    } else if (word == "null-coordinate") {
        m.kind = Mode::null_coordinate;
    } else if (word == "never") {
        m.kind = Mode::never;
    }
    // Any mode may end in "after <ms>": "cancelled after 200" ends the request 200 ms later. Any
    // other trailing word keeps the 50 ms default, and never reads the value but starts no thread
    // to use it.
    unsigned long after = 0;
    if (in >> word && word == "after" && in >> after)
        m.after_ms = after;
    return m;
}

// IAsyncOperation<Geoposition> with its IAsyncInfo, which the caller reaches by QueryInterface.
struct Operation {
    const GeopositionOperationVtbl* vtbl;
    // The second interface pointer, handed out for IID_ASYNC_INFO. from_info steps back from its
    // address to the object.
    const AsyncInfoVtbl* info_vtbl;
    RefCount count;
    Mode mode;
    // Moves from started to exactly one end state. finish and cancel both use compare_exchange, so
    // whichever comes first wins and the other changes nothing.
    std::atomic<INT32> status{ASYNC_STARTED};
    Position* result = nullptr; // written before status turns completed

    ~Operation() { release_interface(result); }
    void* interface_for(const GUID& iid) {
        if (is_object_itself(iid))
            return this;
        if (is(iid, IID_ASYNC_INFO))
            return &info_vtbl;
        return nullptr;
    }

    // Ends the request as its mode says, unless it was cancelled first.
    void finish() {
        INT32 started = ASYNC_STARTED;
        if (mode.kind == Mode::position || mode.kind == Mode::null_coordinate) {
            auto* p = new Position{&POSITION_VTBL, {}, nullptr};
            if (mode.kind == Mode::position)
                p->coordinate = new Coordinate{&COORDINATE_VTBL, {}, mode.latitude, mode.longitude};
            result = p;
            // The Position is built before the state change. If cancel has already moved status,
            // the exchange fails and the result is dropped again, so a cancelled request never
            // reports a position and leaks nothing.
            if (!status.compare_exchange_strong(started, ASYNC_COMPLETED)) {
                result = nullptr;
                release_interface(p);
            }
        } else {
            // Only the cancelled and error modes reach here: never starts no thread, and an
            // unknown mode is refused before any Operation exists.
            const INT32 end = mode.kind == Mode::cancelled ? ASYNC_CANCELED : ASYNC_ERROR;
            status.compare_exchange_strong(started, end);
        }
    }

    // Runs on its own thread, holding the reference added for it in get_geoposition_async.
    // Releasing that reference last may delete the Operation when the caller has already let go,
    // so op is not touched afterwards.
    static DWORD WINAPI finish_later(void* self) {
        auto* op = static_cast<Operation*>(self);
        Sleep(op->mode.after_ms);
        op->finish();
        release_interface(op);
        return 0;
    }

    static HRESULT STDMETHODCALLTYPE get_results(void* self, void** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        auto* op = static_cast<Operation*>(self);
        // Only a completed request has a result. A cancelled, failed or still-started one answers
        // ILLEGAL_METHOD_CALL and leaves out null.
        if (op->status != ASYNC_COMPLETED)
            return ILLEGAL_METHOD_CALL;
        // result is non-null whenever status reads completed, because finish stores it before the
        // exchange. The caller gets its own reference to the Position.
        ++op->result->count.refs;
        *out = op->result;
        return S_OK;
    }

    // info_vtbl sits at a fixed offset inside Operation, so subtracting that offset from the
    // IAsyncInfo pointer gives back the object.
    static Operation* from_info(void* self) {
        return reinterpret_cast<Operation*>(static_cast<char*>(self) -
                                            offsetof(Operation, info_vtbl));
    }
    // Every request reports id 1.
    static HRESULT STDMETHODCALLTYPE get_id(void*, UINT32* id) {
        if (!id)
            return E_POINTER;
        *id = 1;
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE get_status(void* self, INT32* status) {
        if (!status)
            return E_POINTER;
        *status = from_info(self)->status;
        return S_OK;
    }
    // Reports mode.code only in the error state; a canceled or completed request reads S_OK.
    static HRESULT STDMETHODCALLTYPE get_error_code(void* self, HRESULT* code) {
        if (!code)
            return E_POINTER;
        const Operation* op = from_info(self);
        *code = op->status == ASYNC_ERROR ? op->mode.code : S_OK;
        return S_OK;
    }
    // Counts every call, even after the request has ended. Only a started request turns canceled,
    // and the answer is S_OK in every state.
    static HRESULT STDMETHODCALLTYPE cancel(void* self) {
        ++counts.cancels;
        INT32 started = ASYNC_STARTED;
        from_info(self)->status.compare_exchange_strong(started, ASYNC_CANCELED);
        return S_OK;
    }
    // Counts every call and never changes the state. While the request is still started, it
    // refuses with ILLEGAL_STATE_CHANGE.
    static HRESULT STDMETHODCALLTYPE close(void* self) {
        ++counts.closes;
        return from_info(self)->status == ASYNC_STARTED ? ILLEGAL_STATE_CHANGE : S_OK;
    }
};

// Lets the shared IInspectable functions serve the IAsyncInfo pointer and reach the same count as
// the primary one.
struct InfoFacet {
    static Operation* from(void* self) { return Operation::from_info(self); }
};

// Only get_results is answered; the two slots before it return E_NOTIMPL.
const GeopositionOperationVtbl OPERATION_VTBL = {inspectable<Primary<Operation>>(), not_here,
                                                 not_here, Operation::get_results};
const AsyncInfoVtbl ASYNC_INFO_VTBL = {inspectable<InfoFacet>(), Operation::get_id,
                                       Operation::get_status,    Operation::get_error_code,
                                       Operation::cancel,        Operation::close};

struct Geolocator {
    const GeolocatorVtbl* vtbl;
    RefCount count;

    // Answers IID_GEOLOCATOR besides the object's own IIDs. Any other interface gives
    // E_NOINTERFACE.
    void* interface_for(const GUID& iid) {
        return is_object_itself(iid) || is(iid, IID_GEOLOCATOR) ? this : nullptr;
    }

    static HRESULT STDMETHODCALLTYPE get_geoposition_async(void*, void** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Fixes the mode when the request is created, so a set_mode while it runs changes only
        // later requests. An unknown mode gets E_INVALIDARG and is not counted.
        const Mode mode = current_mode();
        if (mode.kind == Mode::unknown)
            return E_INVALIDARG;
        ++counts.requests;
        // Worked example, "position 1 2 after 10": refs start at 1 for the caller and become 2
        // with the thread's. The thread sleeps 10 ms, completes and drops refs to 1. The caller's
        // last Release then deletes the Operation, which releases the Position.
        auto* op =
            new Operation{&OPERATION_VTBL, &ASYNC_INFO_VTBL, {}, mode, {ASYNC_STARTED}, nullptr};
        if (mode.kind != Mode::never) {
            ++op->count.refs; // the finishing thread's
            const HANDLE thread = CreateThread(nullptr, 0, Operation::finish_later, op, 0, nullptr);
            // Without a thread, the extra reference is given back and the request stays started
            // until it is cancelled, as in never.
            if (thread)
                CloseHandle(thread);
            else
                release_interface(op);
        }
        *out = op;
        return S_OK;
    }
};
// Only get_geoposition_async is answered; the other twelve slots return E_NOTIMPL.
const GeolocatorVtbl GEOLOCATOR_VTBL = {inspectable<Primary<Geolocator>>(),
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here,
                                        Geolocator::get_geoposition_async,
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here,
                                        not_here};

struct Factory {
    const ActivationFactoryVtbl* vtbl;
    RefCount count;

    void* interface_for(const GUID& iid) {
        return is_object_itself(iid) || is(iid, IID_ACTIVATION_FACTORY) ? this : nullptr;
    }

    // Each activation gives a fresh Geolocator with one reference, owned by the caller.
    static HRESULT STDMETHODCALLTYPE activate_instance(void*, void** instance) {
        if (!instance)
            return E_POINTER;
        *instance = new Geolocator{&GEOLOCATOR_VTBL, {}};
        return S_OK;
    }
};
const ActivationFactoryVtbl FACTORY_VTBL = {inspectable<Primary<Factory>>(),
                                            Factory::activate_instance};

} // namespace

extern "C" {

// Ignores the class name and returns a new Factory on every call, with one reference for the
// caller. Factories count among the live objects until released.
__declspec(dllexport) HRESULT WINAPI DllGetActivationFactory(RuntimeString, void** factory) {
    if (!factory)
        return E_POINTER;
    *factory = new Factory{&FACTORY_VTBL, {}};
    return S_OK;
}

// The runtime may hold the module for as long as it likes; the tests keep it loaded anyway.
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}

// Copies each atomic in turn, so the four values are not one snapshot. out must be non-null.
__declspec(dllexport) void WINAPI test_geolocator_counts(TestGeolocatorCounts* out) {
    out->live_objects = counts.live;
    out->requests = counts.requests;
    out->cancels = counts.cancels;
    out->closes = counts.closes;
}

// Leaves live alone: it counts objects, not calls since the last set_mode.
__declspec(dllexport) void WINAPI test_geolocator_reset_counts() {
    counts.requests = 0;
    counts.cancels = 0;
    counts.closes = 0;
}

} // extern "C"
