/*
 * Runs a loopback HTTPS server on its own thread for tests, answering from a table of routes the
 * test sets up. On first use a process-wide set of certificates is made: a trusted CA written to a
 * PEM file and a stranger CA kept only in memory, each with a localhost server certificate. The
 * thread serves one connection at a time: an optional plaintext CONNECT, a TLS handshake with the
 * certificate chosen by Trust, then one request head, which is logged and answered from its route
 * or with a 404. Settings, routes and the log share one mutex.
 */
#include "https_server.h"

#include "ascii_case.h"

#include <QDir>
#include <QTemporaryDir>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Deleters so that unique_ptr frees each OpenSSL object with its own free function.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct CtxFree {
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
struct SslFree {
    void operator()(SSL* p) const { SSL_free(p); }
};

struct KeyAndCert {
    std::unique_ptr<EVP_PKEY, PkeyFree> key;
    std::unique_ptr<X509, X509Free> cert;
};

// Every certificate failure throws, so the first authorities() call, and the HttpsServer
// constructor that makes it, throws too.
[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("test certificate: ") + what);
}

// The extension is built from its text form, with ctx supplying issuer and subject; X509_add_ext
// stores a copy, so the local one is freed.
void add_ext(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1))
        fail("extension");
    X509_EXTENSION_free(ext);
}

// Whether both numbers of the certificate's ECDSA signature are the curve's full 32 bytes long.
// Wine's certificate check hands them on at the length they are encoded with, so a signature
// in which one happens to be shorter (about one in 128) fails there as not valid, and with it
// every connection of the process that trusts this CA.
bool full_length_signature(const X509* cert) {
    const ASN1_BIT_STRING* sig = nullptr;
    X509_get0_signature(&sig, nullptr, cert);
    // The bit string's bytes are the DER sequence of the two numbers r and s.
    const unsigned char* der = ASN1_STRING_get0_data(sig);
    ECDSA_SIG* numbers = d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(sig));
    if (!numbers)
        return false;
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(numbers, &r, &s);
    // BN_num_bytes counts no leading zero bytes, so a number below 2^248 counts 31 and the check
    // fails.
    const bool full = BN_num_bytes(r) == 32 && BN_num_bytes(s) == 32;
    ECDSA_SIG_free(numbers);
    return full;
}

// issuer == nullptr makes a self-signed CA.
KeyAndCert make_cert(const char* common_name, const KeyAndCert* issuer, long serial) {
    KeyAndCert out;
    out.key.reset(EVP_EC_gen("P-256"));
    out.cert.reset(X509_new());
    if (!out.key || !out.cert)
        fail("key");
    X509* cert = out.cert.get();
    // Version value 2 means an X.509 v3 certificate, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour before now, so a client clock slightly behind still accepts it, until
    // seven days (604800 seconds) after.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, out.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // Without an issuer the certificate is its own issuer: the issuer name is its own subject and
    // it is signed with its own key.
    X509* issuer_cert = issuer ? issuer->cert.get() : cert;
    EVP_PKEY* issuer_key = issuer ? issuer->key.get() : out.key.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert));

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer_cert, cert, nullptr, nullptr, 0);
    add_ext(cert, &ctx, NID_subject_key_identifier, "hash");
    // keyid:always fails unless the issuer has a subject key identifier; for a self-signed CA that
    // is the one added just above, so this order is needed.
    add_ext(cert, &ctx, NID_authority_key_identifier, "keyid:always");
    if (issuer) {
        add_ext(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
        add_ext(cert, &ctx, NID_key_usage, "critical,digitalSignature");
        add_ext(cert, &ctx, NID_ext_key_usage, "serverAuth");
        // The address also as a DNS name: curl's Schannel back end matches the host only
        // against DNS names when it checks a chain against its own CA file.
        add_ext(cert, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost");
    } else {
        // CA only: may sign certificates and revocation lists.
        add_ext(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        add_ext(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Each signing draws a new nonce, so a short signature is signed again.
    for (int attempt = 0;; ++attempt) {
        // Attempts 0 to 63 sign and check; the 65th signing fails even if it succeeded, so only 64
        // short signatures in a row end in an error.
        if (!X509_sign(cert, issuer_key, EVP_sha256()) || attempt == 64)
            fail("signature");
        if (full_length_signature(cert))
            break;
    }
    return out;
}

// The process's certificates, made once: the trusted CA (written to a PEM file) with its
// server certificate, and a stranger CA, in no file, with its own.
struct Authorities {
    KeyAndCert trusted_ca;
    KeyAndCert trusted_server;
    KeyAndCert stranger_ca;
    KeyAndCert stranger_server;
    // The temporary folder and the PEM file in it are removed when this static object is destroyed
    // at process exit.
    QTemporaryDir dir;
    std::string ca_path;

    Authorities() {
        // Each server certificate is signed by the CA made just before it, so this order matters;
        // the serial numbers 1 to 4 are all distinct.
        trusted_ca = make_cert("Orvane Test Root CA", nullptr, 1);
        trusted_server = make_cert("localhost", &trusted_ca, 2);
        stranger_ca = make_cert("Orvane Stranger CA", nullptr, 3);
        stranger_server = make_cert("localhost", &stranger_ca, 4);
        if (!dir.isValid())
            fail("temp folder");
        ca_path = QDir(dir.path()).filePath(QStringLiteral("test-ca.pem")).toStdString();
        FILE* f = std::fopen(ca_path.c_str(), "wb");
        if (!f)
            fail("CA file");
        const bool ok = PEM_write_X509(f, trusted_ca.cert.get()) == 1;
        std::fclose(f);
        if (!ok)
            fail("CA file");
    }
};

Authorities& authorities() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe.
    static Authorities a;
    return a;
}

std::string compress(const std::string& data, HttpsServer::Encoding encoding) {
    z_stream zs{};
    // Window bits 15 give a zlib stream, which is what HTTP calls deflate; adding 16 makes zlib
    // write a gzip header and trailer instead.
    const int window_bits = encoding == HttpsServer::Encoding::Gzip ? 15 + 16 : 15;
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound is the worst-case output size, so one deflate call with Z_FINISH completes and
    // the string is then cut to total_out.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// Reason phrase for the status line; codes not listed still get a phrase, so the line keeps its
// three parts.
const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Strips spaces and tabs at the front and also carriage returns at the end: " text/html\r" gives
// "text/html"; an all-blank value gives an empty string.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The request line splits at its first and last space: "GET /a?x=1 HTTP/1.1" gives method GET,
// path /a, query x=1; a line with only one space fails. Header names are lowercased, values
// trimmed, lines without a colon skipped.
bool parse_request(const std::string& head, HttpsServer::Request& req) {
    const auto line_end = head.find("\r\n");
    const std::string line = head.substr(0, line_end);
    const auto sp1 = line.find(' ');
    const auto sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1)
        return false;
    req.method = line.substr(0, sp1);
    const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto q = target.find('?');
    req.path = target.substr(0, q);
    req.query = q == std::string::npos ? std::string() : target.substr(q + 1);
    // A head with no CRLF has only its request line and no headers.
    std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
    while (at < head.size()) {
        auto end = head.find("\r\n", at);
        if (end == std::string::npos)
            end = head.size();
        const std::string h = head.substr(at, end - at);
        const auto colon = h.find(':');
        if (colon != std::string::npos)
            req.headers.emplace_back(orvane::lower_ascii(h.substr(0, colon)),
                                     trim(h.substr(colon + 1)));
        at = end + 2;
    }
    return true;
}

} // namespace

HttpsServer::HttpsServer(Trust trust)
    : _trust(trust) {
    // Makes the certificates here, so their failure throws to the test instead of inside the
    // serving thread.
    authorities();
    _listen = loopback::listen_on_free_port(_port);
    try {
        // The destructor does not run for a half-built object, so the listening socket is closed
        // here before rethrowing.
        _wake = std::make_unique<loopback::Waker>();
    } catch (...) {
        loopback::close_socket(_listen);
        throw;
    }
    // Started last, once the socket, waker and certificates are all ready.
    _thread = std::thread([this] { _serve(); });
}

HttpsServer::~HttpsServer() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    // The wake ends the serving thread's waits, and join lets the current connection finish before
    // the listening socket is closed.
    _wake->wake();
    _thread.join();
    loopback::close_socket(_listen);
}

const std::string& HttpsServer::ca_file() {
    return authorities().ca_path;
}

std::string HttpsServer::base_url() const {
    return "https://127.0.0.1:" + std::to_string(_port);
}

void HttpsServer::route(const std::string& path, Route route) {
    // Compressed once at setup, so each request gets the same bytes and Content-Length counts the
    // compressed body.
    if (route.encoding != Encoding::Identity) {
        route.body = compress(route.body, route.encoding);
        route.headers.emplace_back("Content-Encoding",
                                   route.encoding == Encoding::Gzip ? "gzip" : "deflate");
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // A later route for the same path replaces the earlier one.
    _routes[path] = std::move(route);
}

void HttpsServer::answer(const std::string& path, int status, std::string body, Encoding encoding) {
    Route r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    r.encoding = encoding;
    route(path, std::move(r));
}

// With prefix /r and hops 3: /r/0 redirects to /r/1, /r/1 to /r/2, and /r/2 to target; hops 0 adds
// no route.
void HttpsServer::redirect_chain(const std::string& prefix, int hops, const std::string& target) {
    for (int i = 0; i < hops; ++i) {
        Route r;
        r.status = 302;
        r.headers = {{"Location", i + 1 < hops ? prefix + "/" + std::to_string(i + 1) : target}};
        route(prefix + "/" + std::to_string(i), std::move(r));
    }
}

void HttpsServer::set_stall_handshake(bool on) {
    // Read once at the start of each connection, so a change applies from the next connection on.
    std::lock_guard<std::mutex> lock(_mutex);
    _stall_handshake = on;
}

void HttpsServer::set_stall_limit_ms(int ms) {
    std::lock_guard<std::mutex> lock(_mutex);
    _stall_limit_ms = ms;
}

void HttpsServer::on_request(std::function<void(const Request&)> hook) {
    std::lock_guard<std::mutex> lock(_mutex);
    _hook = std::move(hook);
}

std::vector<std::string> HttpsServer::tunnel_targets() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _tunnels;
}

std::vector<HttpsServer::Request> HttpsServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

int HttpsServer::request_count() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_requests.size());
}

bool HttpsServer::wait_for_requests(int n, int timeout_ms) const {
    // _arrived is notified after each request is logged; this returns true once n or more are
    // logged, counting earlier ones, and false on timeout.
    std::unique_lock<std::mutex> lock(_mutex);
    return _arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return static_cast<int>(_requests.size()) >= n; });
}

// Connections are served one at a time on this thread, so a stalled or trickling one delays every
// later accept.
void HttpsServer::_serve() {
    for (;;) {
        const int ready = loopback::wait_readable(_listen, *_wake, -1);
        if (ready == loopback::WAKE)
            return;
        // Any other result of the wait just retries it.
        if (ready != loopback::READY)
            continue;
        const loopback::Socket fd = loopback::accept_connection(_listen);
        if (fd == loopback::NO_SOCKET)
            continue;
        try {
            _handle(fd);
        } catch (const std::exception&) {
            // A broken exchange ends that connection only.
        }
        loopback::close_socket(fd);
    }
}

void HttpsServer::_handle(loopback::Socket fd) {
    loopback::set_io_timeouts(fd, 5000);
    int stall_limit_ms;
    bool stall_handshake;
    {
        // Copied under the lock so that a test changing them mid-connection does not affect this
        // one.
        std::lock_guard<std::mutex> lock(_mutex);
        stall_limit_ms = _stall_limit_ms;
        stall_handshake = _stall_handshake;
    }
    // Holds the connection silently until the client hangs up, the server stops or the
    // limit passes.
    // Whatever the client sends meanwhile is read and dropped, so that our close is a clean one
    // and not a reset over unread data.
    const auto hold = [&] {
        // With a limit of 0 or less the hold returns at once.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(stall_limit_ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            if (loopback::wait_readable(fd, *_wake, static_cast<int>(left.count())) !=
                loopback::READY)
                return;
            char sink[4096];
            if (loopback::receive(fd, sink, sizeof sink) <= 0)
                return;
        }
    };
    // Holds before any TLS bytes, so the client's handshake never gets an answer.
    if (stall_handshake) {
        hold();
        return;
    }

    // A proxy client's CONNECT comes in the clear, and the client waits for our answer before
    // it starts TLS, so reading up to the blank line takes nothing of the handshake.
    char first = 0;
    // peek leaves the byte in the socket, so a TLS handshake, whose first record byte is 0x16,
    // reaches SSL_accept untouched.
    if (loopback::peek(fd, &first, 1) == 1 && first == 'C') {
        std::string head;
        char c = 0;
        // One byte at a time, so nothing past the blank line is consumed; a head of 8192 bytes
        // without one ends the loop and is then checked as it stands.
        while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
            if (loopback::receive(fd, &c, 1) != 1)
                return;
            head.push_back(c);
        }
        // A head that starts with C but not with "CONNECT " drops the connection.
        if (head.rfind("CONNECT ", 0) != 0)
            return;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _tunnels.push_back(head.substr(8, head.find(' ', 8) - 8));
        }
        if (!loopback::send_all(fd, "HTTP/1.1 200 Connection established\r\n\r\n"))
            return;
    }

    const Authorities& a = authorities();
    // Known serves the certificate chained to the CA in ca_file(); otherwise the stranger CA's,
    // which no file holds.
    const KeyAndCert& server = _trust == Trust::Known ? a.trusted_server : a.stranger_server;
    // A new context per connection; the certificate and key stay owned by the static authorities.
    std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx || SSL_CTX_use_certificate(ctx.get(), server.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx.get(), server.key.get()) != 1)
        return;
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
    SSL_set_fd(ssl.get(), static_cast<int>(fd));
    if (SSL_accept(ssl.get()) != 1) {
        ERR_clear_error();
        return;
    }

    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const int n = SSL_read(ssl.get(), buf, sizeof buf);
        // The 64 KiB limit is checked before appending, so the head can pass it by one read before
        // the connection is dropped.
        if (n <= 0 || head.size() > 64 * 1024) {
            ERR_clear_error();
            return;
        }
        head.append(buf, static_cast<std::size_t>(n));
    }
    // Anything after the blank line, such as a request body, is dropped.
    head.resize(head.find("\r\n\r\n"));

    Request req;
    if (!parse_request(head, req))
        return;
    std::function<void(const Request&)> hook;
    Route route;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Logged before the route lookup, so requests for unknown paths are counted too.
        _requests.push_back(req);
        hook = _hook;
        const auto it = _routes.find(req.path);
        if (it != _routes.end()) {
            route = it->second;
            found = true;
        }
    }
    // The hook runs outside the lock, so it may call the server's own locking methods.
    _arrived.notify_all();
    if (hook)
        hook(req);

    if (!found) {
        route.status = 404;
        route.headers = {{"Content-Type", "application/json"}};
        route.body = R"({"error":"not found"})";
    }
    // A stalled route has its request read and logged but never answered.
    if (route.stall) {
        hold();
        return;
    }

    std::string out =
        "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
    // Without Content-Length the body ends only where the connection closes.
    if (!route.close_delimited)
        out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : route.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += route.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        // True once the whole status line and headers are sent.
        const bool in_body = sent >= out.size() - route.body.size();
        if (route.trickle_ms > 0 && in_body) {
            // Anything but the pause running out (the server stopping, the client hanging
            // up) ends the answer.
            if (loopback::wait_readable(fd, *_wake, route.trickle_ms) != 0)
                return;
        }
        // With trickle the head goes in one write and then the body one byte after each pause: a
        // 3-byte body with trickle_ms 100 takes three pauses of 100 ms.
        const std::size_t chunk = route.trickle_ms > 0
                                      ? (in_body ? 1 : out.size() - route.body.size() - sent)
                                      : out.size() - sent;
        const int n = SSL_write(ssl.get(), out.data() + sent, static_cast<int>(chunk));
        if (n <= 0) {
            ERR_clear_error();
            return;
        }
        // SSL_write may take fewer bytes than asked, so the loop continues from what it accepted.
        sent += static_cast<std::size_t>(n);
    }
    // Sends close_notify without waiting for the client's; the socket itself is closed by _serve.
    SSL_shutdown(ssl.get());
    ERR_clear_error();
}
