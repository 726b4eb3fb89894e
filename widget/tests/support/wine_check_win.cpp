/*
 * Detects Wine by whether the loaded ntdll.dll exports wine_get_version.
 */
#include <windows.h>

#include "wine_check.h"

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
