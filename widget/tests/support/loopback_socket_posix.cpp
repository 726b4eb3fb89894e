#include "loopback_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace loopback {

Socket listen_on_free_port(int& port) {
    // A client that hangs up while we write must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

Socket accept_connection(Socket listener) {
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? NO_SOCKET : fd;
}

void set_io_timeouts(Socket s, int ms) {
    timeval tv{};
    // Splits the milliseconds into the seconds and microseconds of a timeval, e.g. 2500 ms gives 2
    // s and 500000 µs.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(static_cast<int>(s), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

long receive(Socket s, char* buffer, long size) {
    return static_cast<long>(::recv(static_cast<int>(s), buffer, static_cast<size_t>(size), 0));
}

long peek(Socket s, char* buffer, long size) {
    return static_cast<long>(
        ::recv(static_cast<int>(s), buffer, static_cast<size_t>(size), MSG_PEEK));
}

bool send_all(Socket s, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the rest, so the loop goes on after the bytes already sent; a
        // zero or negative result (peer gone, time-out, error) ends it with false.
        const auto n = ::send(static_cast<int>(s), text.data() + sent, text.size() - sent, 0);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void close_socket(Socket s) {
    if (s != NO_SOCKET)
        ::close(static_cast<int>(s));
}

Waker::Waker() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    _read = fds[0];
    _write = fds[1];
}

Waker::~Waker() {
    ::close(static_cast<int>(_read));
    ::close(static_cast<int>(_write));
}

void Waker::wake() {
    const char byte = 1;
    // Only the read end becoming readable matters, not the byte's value; a failed write is
    // ignored.
    [[maybe_unused]] const auto n = ::write(static_cast<int>(_write), &byte, 1);
}

int wait_readable(Socket s, const Waker& waker, int ms) {
    pollfd fds[2] = {{static_cast<int>(s), POLLIN, 0},
                     {static_cast<int>(waker.watched()), POLLIN, 0}};
    const int n = ::poll(fds, 2, ms);
    if (n < 0)
        return -1;
    // The waker is checked before the socket, so a wake wins when both are ready in the same poll.
    if (fds[1].revents)
        return WAKE;
    if (n == 0)
        return 0;
    return READY;
}

} // namespace loopback
