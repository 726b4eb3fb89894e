/*
 * Starts a program with CreateProcessW and waits on its process handle for up to the given
 * seconds. It returns the exit code, or terminates the program on timeout. set_environment changes
 * this process's environment through the wide-character call, so programs started later inherit
 * the value.
 */
#include "process_helper.h"

#include <windows.h>

int run_and_wait(const fs::path& program, int timeout_seconds) {
    // Quoting keeps a path with blanks as one argument. The buffer stays writable because
    // CreateProcessW may modify it.
    std::wstring command_line = L"\"" + program.native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return -1;
    CloseHandle(info.hThread);
    // This stays all ones when the wait fails or times out, so the cast below returns -1.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeout_seconds) * 1000) ==
        WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    else
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

void set_environment(const std::string& name, const fs::path& value) {
    SetEnvironmentVariableW(fs::u8path(name).c_str(), value.c_str());
}
