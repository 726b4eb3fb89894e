#include "http_client.h"

#include "ascii_case.h"
#include "json_answer.h"
#include "platform.h"

#include <QByteArray>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace orvane {

namespace {

// A forecast answer is a few kilobytes; this bound only keeps a runaway or hostile server
// (or a compression bomb, counted after decompression) from exhausting memory.
constexpr std::size_t MAX_BODY_BYTES = 8u * 1024u * 1024u;

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// curl_global_init is not thread-safe itself, and the location worker calls from its own thread.
bool global_init_ok() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

struct Body {
    std::string bytes;
    bool too_large = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->bytes.size() + n > MAX_BODY_BYTES) {
        body->too_large = true;
        return 0; // makes curl stop with a write error
    }
    body->bytes.append(data, n);
    return n;
}

std::string escaped(CURL* curl, const std::string& text) {
    char* e = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (!e)
        return {};
    std::string out(e);
    curl_free(e);
    return out;
}

// Every key and value is escaped on its own, so no text can add or alter another parameter.
std::string full_url(CURL* curl, const HttpRequest& request) {
    std::string url = request.url;
    char sep = '?';
    for (const auto& [key, value] : request.query) {
        url += sep;
        url += escaped(curl, key);
        url += '=';
        url += escaped(curl, value);
        sep = '&';
    }
    return url;
}

std::string without_query(std::string url) {
    const auto q = url.find_first_of("?#");
    if (q != std::string::npos)
        url.erase(q);
    return url;
}

// The charset parameter of a Content-Type value, lower-cased and unquoted; "" when absent.
std::string declared_charset(const char* content_type) {
    if (!content_type)
        return {};
    const std::string ct = lower_ascii(content_type);
    const auto at = ct.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string cs = ct.substr(at + 8);
    cs.erase(std::find_if(cs.begin(), cs.end(), [](char c) { return c == ';' || c == ' '; }),
             cs.end());
    if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"')
        cs = cs.substr(1, cs.size() - 2);
    return cs;
}

// The body as UTF-8. Returns false with an error text when its declared charset is unknown or
// the bytes do not fit it.
bool to_utf8(const std::string& charset, std::string& bytes, std::string& error) {
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii")
        return true;
    QStringDecoder decoder(charset.c_str(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        error = "unsupported character set " + charset;
        return false;
    }
    const QString text = decoder.decode(QByteArray::fromStdString(bytes));
    if (decoder.hasError()) {
        error = "body is not valid " + charset;
        return false;
    }
    bytes = text.toStdString();
    return true;
}

// Sets one option and keeps the first refusal: a request that cannot have every option it was
// given is not made, since its safety rests on them.
class Options {
public:
    explicit Options(CURL* curl)
        : _curl(curl) {}

    template <class T> void set(CURLoption option, const char* name, T value) {
        const CURLcode code = curl_easy_setopt(_curl, option, value);
        if (code != CURLE_OK && _error.empty())
            _error = std::string("HTTP client refused ") + name + ": " + curl_easy_strerror(code);
    }

    // A TLS library without a hashed folder of roots has none to clear.
    void clear_ca_path() {
        const CURLcode code = curl_easy_setopt(_curl, CURLOPT_CAPATH, nullptr);
        if (code != CURLE_OK && code != CURLE_NOT_BUILT_IN && _error.empty())
            _error = std::string("HTTP client refused CURLOPT_CAPATH: ") + curl_easy_strerror(code);
    }

    const std::string& error() const { return _error; }

private:
    CURL* _curl;
    std::string _error;
};

#define ORVANE_SET(opts, option, value) (opts).set(option, #option, value)

// Returns "" when every option took, else what was refused.
std::string configure(CURL* curl, const HttpRequest& request, const std::string& url, Body& body,
                      char* errbuf) {
    Options o(curl);
    ORVANE_SET(o, CURLOPT_ERRORBUFFER, errbuf);
    ORVANE_SET(o, CURLOPT_URL, url.c_str());
    ORVANE_SET(o, CURLOPT_HTTPGET, 1L);
    ORVANE_SET(o, CURLOPT_NOSIGNAL, 1L); // time-outs must not use signals in threads
    ORVANE_SET(o, CURLOPT_WRITEFUNCTION, write_body);
    ORVANE_SET(o, CURLOPT_WRITEDATA, &body);

    ORVANE_SET(o, CURLOPT_PROTOCOLS_STR, "https");
    ORVANE_SET(o, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    ORVANE_SET(o, CURLOPT_FOLLOWLOCATION, 1L);
    ORVANE_SET(o, CURLOPT_MAXREDIRS, 30L);

    // The time-out bounds the connection set-up (TLS included) and every wait for data; the
    // exchange bound caps the whole of it, so a server that trickles its answer cannot hold
    // the caller for as long as it likes.
    const long timeout_ms = std::max(1L, request.timeout_ms);
    ORVANE_SET(o, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    ORVANE_SET(o, CURLOPT_LOW_SPEED_LIMIT, 1L);
    ORVANE_SET(o, CURLOPT_LOW_SPEED_TIME, (timeout_ms + 999) / 1000);
    ORVANE_SET(o, CURLOPT_TIMEOUT_MS, std::max(1L, request.exchange_timeout_ms));

    ORVANE_SET(o, CURLOPT_SSL_VERIFYPEER, 1L);
    ORVANE_SET(o, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) {
        // The given roots replace the system's entirely, the hashed folder included.
        ORVANE_SET(o, CURLOPT_CAINFO, request.ca_file.c_str());
        o.clear_ca_path();
    }

    // Without a system setting curl keeps its own defaults, the proxy environment variables.
    const std::string proxy = platform::system_proxy_for(request.url);
    if (!proxy.empty())
        ORVANE_SET(o, CURLOPT_PROXY, proxy.c_str());

    ORVANE_SET(o, CURLOPT_ACCEPT_ENCODING, ""); // every decoding curl has
    ORVANE_SET(o, CURLOPT_FORBID_REUSE, 1L);
    ORVANE_SET(o, CURLOPT_FRESH_CONNECT, 1L);
    return o.error();
}

#undef ORVANE_SET

// What the service says of a request it refused: the text "reason" of a JSON object body, as
// the forecast service answers a coordinate it cannot read; "" when the body holds none.
std::string refusal_reason(const std::string& charset, std::string body) {
    std::string error;
    Json answer;
    if (!to_utf8(charset, body, error) || !read_json_answer(body, answer, error) ||
        !answer.is_object())
        return {};
    const auto reason = answer.find("reason");
    if (reason == answer.end() || !reason->is_string())
        return {};
    return trimmed(reason->get_ref<const std::string&>());
}

} // namespace

HttpResult http_get_json(const HttpRequest& request) {
    HttpResult result;
    if (!global_init_ok()) {
        result.error = "HTTP client could not be initialised";
        return result;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        result.error = "HTTP client could not be initialised";
        return result;
    }

    const std::string url = full_url(curl.get(), request);
    Body body;
    char errbuf[CURL_ERROR_SIZE] = {};
    result.error = configure(curl.get(), request, url, body, errbuf);
    if (!result.error.empty())
        return result;

    const CURLcode code = curl_easy_perform(curl.get());

    const char* effective = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effective);
    const std::string where = without_query(effective ? effective : request.url);

    if (code != CURLE_OK) {
        if (body.too_large)
            result.error = "response body too large from " + where;
        else
            result.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
        return result;
    }

    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    const char* content_type = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &content_type);
    const std::string charset = declared_charset(content_type);
    if (status >= 400 && status <= 599) {
        // The reason first: a row shows only the start of the message.
        const std::string reason = refusal_reason(charset, std::move(body.bytes));
        result.error = reason.empty() ? "HTTP " + std::to_string(status) + " for " + where
                                      : reason + " (HTTP " + std::to_string(status) + ")";
        return result;
    }

    if (!to_utf8(charset, body.bytes, result.error))
        return result;

    if (!read_json_answer(body.bytes, result.json, result.error))
        return result;
    result.ok = true;
    return result;
}

} // namespace orvane
