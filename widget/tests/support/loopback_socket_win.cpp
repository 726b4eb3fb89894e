#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include "loopback_socket.h"

#include <mutex>
#include <stdexcept>

namespace loopback {

namespace {

void start_winsock() {
    // call_once runs WSAStartup a single time even when several threads make their first socket
    // call together; if it throws, the flag stays unset and a later call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup");
    });
}

SOCKET raw(Socket s) {
    return static_cast<SOCKET>(s);
}

sockaddr_in loopback_any_port() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    return addr;
}

} // namespace

Socket listen_on_free_port(int& port) {
    start_winsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        throw std::runtime_error("socket");
    // Not inherited by the programs a test starts.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    sockaddr_in addr = loopback_any_port();
    // getsockname takes the buffer size in and writes the real length back, so len must start at
    // sizeof addr.
    int len = sizeof addr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::closesocket(s);
        throw std::runtime_error("bind/listen");
    }
    port = ntohs(addr.sin_port);
    return static_cast<Socket>(s);
}

Socket accept_connection(Socket listener) {
    const SOCKET s = ::accept(raw(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return NO_SOCKET;
    // Accepted sockets get the same non-inheritable mark as the listener.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<Socket>(s);
}

void set_io_timeouts(Socket s, int ms) {
    // Winsock takes these time-outs as a DWORD count of milliseconds, not the timeval used on
    // POSIX.
    const DWORD timeout = static_cast<DWORD>(ms);
    setsockopt(raw(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    setsockopt(raw(s), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
}

long receive(Socket s, char* buffer, long size) {
    return ::recv(raw(s), buffer, static_cast<int>(size), 0);
}

long peek(Socket s, char* buffer, long size) {
    return ::recv(raw(s), buffer, static_cast<int>(size), MSG_PEEK);
}

bool send_all(Socket s, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // The remaining length is narrowed to int because Winsock's send takes an int count.
        const int n = ::send(raw(s), text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void close_socket(Socket s) {
    if (s != NO_SOCKET)
        ::closesocket(raw(s));
}

// Winsock cannot wait on a pipe, so the wake side is a UDP socket that is sent a datagram
// from another UDP socket.
Waker::Waker() {
    start_winsock();
    const SOCKET r = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const SOCKET w = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // The read socket binds to a free loopback port; getsockname then fills addr with that port,
    // and the write socket connects to it, which fixes its destination so wake() can use a plain
    // send.
    sockaddr_in addr = loopback_any_port();
    int len = sizeof addr;
    // Whichever step fails, the sockets already created are closed before throwing, so a
    // half-built waker leaves none open.
    if (r == INVALID_SOCKET || w == INVALID_SOCKET ||
        ::bind(r, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(r, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::connect(w, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (r != INVALID_SOCKET)
            ::closesocket(r);
        if (w != INVALID_SOCKET)
            ::closesocket(w);
        throw std::runtime_error("wake sockets");
    }
    _read = static_cast<Socket>(r);
    _write = static_cast<Socket>(w);
}

Waker::~Waker() {
    ::closesocket(raw(_read));
    ::closesocket(raw(_write));
}

void Waker::wake() {
    const char byte = 1;
    ::send(raw(_write), &byte, 1, 0);
}

int wait_readable(Socket s, const Waker& waker, int ms) {
    // POLLRDNORM is the readable-data flag that WSAPoll watches.
    WSAPOLLFD fds[2] = {{raw(s), POLLRDNORM, 0}, {raw(waker.watched()), POLLRDNORM, 0}};
    const int n = ::WSAPoll(fds, 2, ms);
    if (n < 0)
        return -1;
    // As on POSIX, a wake is reported ahead of the socket's own readiness.
    if (fds[1].revents)
        return WAKE;
    if (n == 0)
        return 0;
    return READY;
}

} // namespace loopback
