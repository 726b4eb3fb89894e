/*
 * Declares, as plain structs of function pointers, the virtual tables of the Windows Runtime
 * interfaces that a position request calls, with their interface identifiers and the asynchronous
 * status values. A caller holds an object pointer whose first word points at one of these tables,
 * and calls a slot by passing that object back as self. Every table begins with InspectableVtbl,
 * so QueryInterface, AddRef and Release sit at the same offsets in all of them. Only a member's
 * place in its struct decides which method a call reaches.
 */
#pragma once
// The binary layouts of the Windows Runtime interfaces that the location request goes through:
// each interface's methods in their documented order after IInspectable's six. The request and
// the test class that the tests register are both built from these, so the two always agree.
// Slots the request never calls are kept as UnusedSlot to hold the places of those after them.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform::winrt {

struct RuntimeString__;
using RuntimeString = RuntimeString__*; // HSTRING

using UnusedSlot = HRESULT(STDMETHODCALLTYPE*)(void* self);

// Must stay the first member of every other table: Ref's destructor reads any object's table as
// this one to call Release.
struct InspectableVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(void* self, const GUID* iid, void** out);
    ULONG(STDMETHODCALLTYPE* AddRef)(void* self);
    ULONG(STDMETHODCALLTYPE* Release)(void* self);
    HRESULT(STDMETHODCALLTYPE* GetIids)(void* self, ULONG* count, GUID** iids);
    HRESULT(STDMETHODCALLTYPE* GetRuntimeClassName)(void* self, RuntimeString* name);
    HRESULT(STDMETHODCALLTYPE* GetTrustLevel)(void* self, INT32* level);
};
inline constexpr GUID IID_UNKNOWN = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_INSPECTABLE = {
    0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};
inline constexpr GUID IID_AGILE_OBJECT = {
    0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// IActivationFactory
struct ActivationFactoryVtbl {
    InspectableVtbl inspectable;
    HRESULT(STDMETHODCALLTYPE* ActivateInstance)(void* self, void** instance);
};
inline constexpr GUID IID_ACTIVATION_FACTORY = {
    0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Windows.Devices.Geolocation.IGeolocator
struct GeolocatorVtbl {
    InspectableVtbl inspectable;
    UnusedSlot get_DesiredAccuracy;
    UnusedSlot put_DesiredAccuracy;
    UnusedSlot get_MovementThreshold;
    UnusedSlot put_MovementThreshold;
    UnusedSlot get_ReportInterval;
    UnusedSlot put_ReportInterval;
    UnusedSlot get_LocationStatus;
    // Slot 13, counting from zero: the six inherited slots and seven unused ones come before it.
    HRESULT(STDMETHODCALLTYPE* GetGeopositionAsync)(void* self, void** operation);
    UnusedSlot GetGeopositionAsyncWithAgeAndTimeout;
    UnusedSlot add_PositionChanged;
    UnusedSlot remove_PositionChanged;
    UnusedSlot add_StatusChanged;
    UnusedSlot remove_StatusChanged;
};
inline constexpr GUID IID_GEOLOCATOR = {
    0xa9c3bf62, 0x4524, 0x4989, {0x8a, 0xa9, 0xde, 0x01, 0x9d, 0x2e, 0x55, 0x1f}};

// Windows.Foundation.IAsyncInfo
struct AsyncInfoVtbl {
    InspectableVtbl inspectable;
    HRESULT(STDMETHODCALLTYPE* get_Id)(void* self, UINT32* id);
    HRESULT(STDMETHODCALLTYPE* get_Status)(void* self, INT32* status);
    HRESULT(STDMETHODCALLTYPE* get_ErrorCode)(void* self, HRESULT* code);
    // Cancel and then Close are called when the time limit passes while the operation is still
    // started.
    HRESULT(STDMETHODCALLTYPE* Cancel)(void* self);
    HRESULT(STDMETHODCALLTYPE* Close)(void* self);
};
inline constexpr GUID IID_ASYNC_INFO = {
    0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Windows.Foundation.AsyncStatus
inline constexpr INT32 ASYNC_STARTED = 0;
// await_position polls get_Status until it leaves ASYNC_STARTED; ASYNC_CANCELED becomes a
// cancellation message, and any value other than ASYNC_COMPLETED has its get_ErrorCode reported
// instead.
inline constexpr INT32 ASYNC_COMPLETED = 1;
inline constexpr INT32 ASYNC_CANCELED = 2;
inline constexpr INT32 ASYNC_ERROR = 3;

// Windows.Foundation.IAsyncOperation<Windows.Devices.Geolocation.Geoposition>
struct GeopositionOperationVtbl {
    InspectableVtbl inspectable;
    UnusedSlot put_Completed;
    UnusedSlot get_Completed;
    // Slot 8, read only after ASYNC_COMPLETED; the Geoposition it hands out is held in a Ref that
    // releases it.
    HRESULT(STDMETHODCALLTYPE* GetResults)(void* self, void** geoposition);
};

// Windows.Devices.Geolocation.IGeoposition
struct GeopositionVtbl {
    InspectableVtbl inspectable;
    HRESULT(STDMETHODCALLTYPE* get_Coordinate)(void* self, void** coordinate);
    UnusedSlot get_CivicAddress;
};

// Windows.Devices.Geolocation.IGeocoordinate
struct GeocoordinateVtbl {
    InspectableVtbl inspectable;
    // Slots 6 and 7, the first two after the inherited ones; each fills a double that becomes the
    // result's latitude or longitude.
    HRESULT(STDMETHODCALLTYPE* get_Latitude)(void* self, double* value);
    HRESULT(STDMETHODCALLTYPE* get_Longitude)(void* self, double* value);
    UnusedSlot get_Altitude;
    UnusedSlot get_Accuracy;
    UnusedSlot get_AltitudeAccuracy;
    UnusedSlot get_Heading;
    UnusedSlot get_Speed;
    UnusedSlot get_Timestamp;
};

} // namespace platform::winrt
