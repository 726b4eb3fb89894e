#pragma once
// A real HTTPS server on 127.0.0.1 for tests, with scripted answers per path.
//
// Certificates are made in memory when first needed: one test CA for the whole process, whose
// PEM file (HttpsServer::ca_file()) is what a client passes as its trusted roots, so several
// servers running at once (a forecast and three location services, say) are all trusted
// through the same file. A server made with Trust::Unknown presents a certificate from a
// second CA that is in no file, so a client trusting ca_file() must refuse it.
//
//   HttpsServer server;
//   server.answer("/v1/forecast", 200, R"({"timezone":"Europe/Berlin"})");
//   ... request server.url("/v1/forecast") with ca_file = HttpsServer::ca_file() ...
//   server.requests() -> what arrived, in order
//
// Connections are served one at a time on the server's own thread, each answered and closed
// (Connection: close). The destructor stops the thread; every wait inside it is bounded, so a
// test never hangs on the server.

#include "loopback_socket.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpsServer {
public:
    enum class Trust { Known, Unknown };
    enum class Encoding { Identity, Gzip, Deflate };

    struct Route {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers; // besides Content-Length
        std::string body;
        Encoding encoding = Encoding::Identity; // body compressed, Content-Encoding set
        // Read the request, then send nothing and hold the connection until the client
        // gives up, the server stops, or stall_limit_ms has passed.
        bool stall = false;
        // Send the head at once and then the body one byte at a time, this many ms apart (0: all
        // at once), until it is sent, the client hangs up or the server stops.
        int trickle_ms = 0;
        // No Content-Length: the body ends where the server closes the connection.
        bool close_delimited = false;
    };

    struct Request {
        std::string method;
        std::string path;  // without the query
        std::string query; // the raw text after '?', still percent-encoded; "" when none
        std::vector<std::pair<std::string, std::string>> headers; // names lower-cased
    };

    explicit HttpsServer(Trust trust = Trust::Known);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // The process-wide trusted CA as a PEM file.
    static const std::string& ca_file();

    int port() const { return _port; }
    std::string base_url() const; // "https://127.0.0.1:<port>"
    std::string url(const std::string& path) const { return base_url() + path; }

    // Scripts the answer for an exact path (the query is ignored). Unknown paths get 404.
    void route(const std::string& path, Route route);
    // A JSON body (or any text) with Content-Type application/json.
    void answer(const std::string& path, int status, std::string body,
                Encoding encoding = Encoding::Identity);
    // prefix + "/0" redirects to prefix + "/1", ... and prefix + "/<hops - 1>" to target, so a
    // request for prefix + "/0" meets exactly `hops` redirects.
    void redirect_chain(const std::string& prefix, int hops, const std::string& target);

    // Accept connections but never start TLS on them (a server that hangs in the handshake).
    void set_stall_handshake(bool on);
    // The longest a stalled connection is held, in ms (default 10000).
    void set_stall_limit_ms(int ms);

    // Called on the server thread for every request, after it is recorded and before it is
    // answered. Keep it short; it must not touch the GUI.
    void on_request(std::function<void(const Request&)> hook);

    // Every server is an HTTPS proxy too: a connection that opens with CONNECT is answered
    // "200 Connection established" and then served like a direct one, whatever its target.
    // The targets asked for, in order ("api.example:443").
    std::vector<std::string> tunnel_targets() const;

    std::vector<Request> requests() const;
    int request_count() const;
    // Waits up to timeout_ms until at least n requests have arrived.
    bool wait_for_requests(int n, int timeout_ms) const;

private:
    void _serve();
    void _handle(loopback::Socket fd);

    const Trust _trust;
    loopback::Socket _listen = loopback::NO_SOCKET;
    std::unique_ptr<loopback::Waker> _wake;
    int _port = 0;
    std::thread _thread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    bool _stop = false;
    bool _stall_handshake = false;
    int _stall_limit_ms = 10000;
    std::map<std::string, Route> _routes;
    std::vector<Request> _requests;
    std::vector<std::string> _tunnels;
    std::function<void(const Request&)> _hook;
};
