#pragma once
// The few socket calls the test HTTPS server makes, so that the same server serves the tests
// on every system: BSD sockets here, Winsock on Windows (loopback_socket_*.cpp).

#include <cstdint>
#include <string>

namespace loopback {

using Socket = std::intptr_t;
constexpr Socket NO_SOCKET = -1;

// A TCP socket listening on 127.0.0.1 at a port the system chose; throws when it cannot.
Socket listen_on_free_port(int& port);
// The next connection on a listening socket, or NO_SOCKET.
Socket accept_connection(Socket listener);
// Reads and writes on s give up after ms.
void set_io_timeouts(Socket s, int ms);
// Up to size bytes; <= 0 at the end or on failure. peek() leaves them to be read again.
long receive(Socket s, char* buffer, long size);
long peek(Socket s, char* buffer, long size);
// All of text, or false.
bool send_all(Socket s, const std::string& text);
void close_socket(Socket s);

// Lets another thread interrupt a wait: wake() makes the waiter's wake side readable.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    void wake();
    Socket watched() const { return _read; }

private:
    Socket _read = NO_SOCKET;
    Socket _write = NO_SOCKET;
};

// Waits until s or the waker is readable or ms pass (ms < 0: no limit). Returns WAKE when the
// waker fired, READY when s is readable, 0 on time-out and -1 on failure.
constexpr int READY = 1;
constexpr int WAKE = 2;
int wait_readable(Socket s, const Waker& waker, int ms);

} // namespace loopback
