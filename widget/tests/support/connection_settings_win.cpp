/*
 * Saves the current user's binary connection-settings value when constructed, lets a test replace
 * it with a blob built from flags and three strings, and on destruction writes the saved bytes
 * back or deletes the value if none was read. The constructor asks for the size first and then
 * reads the data; _had stays false if either read fails, so the destructor then removes the value.
 */
#include "connection_settings_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr const wchar_t* KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* VALUE = L"DefaultConnectionSettings";

// Appends the four bytes of v in the machine's own byte order.
void put_dword(std::vector<BYTE>& b, DWORD v) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

// A string is stored as its DWORD length followed by its bytes, with no terminator.
void put_text(std::vector<BYTE>& b, const std::string& s) {
    put_dword(b, static_cast<DWORD>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Sets the value, or removes it when data is null.
bool set(const BYTE* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG rc =
        data ? RegSetValueExW(key, VALUE, 0, REG_BINARY, data, size) : RegDeleteValueW(key, VALUE);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

ConnectionSettingsOverride::ConnectionSettingsOverride() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, KEY, VALUE, RRF_RT_REG_BINARY, nullptr, nullptr, &bytes) ==
        ERROR_SUCCESS) {
        _saved.resize(bytes);
        _had = RegGetValueW(HKEY_CURRENT_USER, KEY, VALUE, RRF_RT_REG_BINARY, nullptr,
                            _saved.data(), &bytes) == ERROR_SUCCESS;
        // Trims to the length that the second read reported.
        _saved.resize(bytes);
    }
}

ConnectionSettingsOverride::~ConnectionSettingsOverride() {
    // Restoring goes through the same create-or-open path as write, so it still works if the key
    // was removed in between.
    if (_had)
        set(_saved.data(), static_cast<DWORD>(_saved.size()));
    else
        set(nullptr, 0);
}

bool ConnectionSettingsOverride::write(unsigned long flags, const std::string& proxy,
                                       const std::string& bypass, const std::string& script) {
    // Layout: three DWORDs, then the proxy, bypass and script strings, each length-prefixed, then
    // 32 zero bytes.
    std::vector<BYTE> blob;
    put_dword(blob, 0x46); // the blob's version
    put_dword(blob, 1);    // a change counter
    put_dword(blob, flags);
    put_text(blob, proxy);
    put_text(blob, bypass);
    put_text(blob, script);
    blob.resize(blob.size() + 32, 0);
    return set(blob.data(), static_cast<DWORD>(blob.size()));
}
