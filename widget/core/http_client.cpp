#include "http_client.h"

#include "json_nesting.h"
#include "platform.h"

#include <QByteArray>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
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

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The charset parameter of a Content-Type value, lower-cased and unquoted; "" when absent.
std::string declared_charset(const char* content_type) {
    if (!content_type)
        return {};
    const std::string ct = lower(content_type);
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

std::string parse_error_text(const std::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest says where and why.
    std::string what = e.what();
    const auto tag_end = what.find("] ");
    if (!what.empty() && what.front() == '[' && tag_end != std::string::npos)
        what.erase(0, tag_end + 2);
    return "invalid JSON: " + what;
}

void configure(CURL* curl, const HttpRequest& request, const std::string& url, Body& body,
               char* errbuf) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // time-outs must not use signals in threads
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);

    // The time-out bounds the connection set-up (TLS included) and every wait for data, not
    // the whole exchange: a transfer that keeps delivering is never cut off.
    const long timeout_ms = std::max(1L, request.timeout_ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (timeout_ms + 999) / 1000);

    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) {
        // The given roots replace the system's entirely, the hashed folder included.
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }

    // Without a system setting curl keeps its own defaults, the proxy environment variables.
    const std::string proxy = platform::system_proxy_for(request.url);
    if (!proxy.empty())
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());

    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // every decoding curl has
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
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
    configure(curl.get(), request, url, body, errbuf);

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
    if (status >= 400 && status <= 599) {
        result.error = "HTTP " + std::to_string(status) + " for " + where;
        return result;
    }

    const char* content_type = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &content_type);
    if (!to_utf8(declared_charset(content_type), body.bytes, result.error))
        return result;

    if (!json_nesting_within(body.bytes)) {
        result.error =
            "invalid JSON: nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return result;
    }
    try {
        result.json = Json::parse(body.bytes);
    } catch (const Json::parse_error& e) {
        result.error = parse_error_text(e);
        return result;
    } catch (const std::exception& e) {
        result.error = std::string("invalid JSON: ") + e.what();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace orvane
