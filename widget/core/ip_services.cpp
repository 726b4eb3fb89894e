/*
 * Fetches a position from one of three IP-geolocation services and turns the JSON answer into an
 * IpLocation. Each public fetcher gives fetch a base address, a path and a reader. fetch makes one
 * GET through http_get_json with the IP time-outs and root file, then runs the reader and turns
 * any JSON library exception into a failure text. The readers share read_coordinate, which takes
 * numbers or numeric texts through ip_service_number, and position, which refuses coordinates off
 * the globe.
 */
#include "ip_services.h"

#include "http_client.h"
#include "json_reader.h"
#include "number_text.h"

#include <QString>
#include <QUrl>

#include <cmath>

namespace orvane {

namespace {

IpLocation failure(std::string error) {
    IpLocation r;
    r.error = std::move(error);
    return r;
}

// Reads one coordinate; on failure fills error with the member's name and what was wrong.
std::optional<double> read_coordinate(const Json& value, const char* name, bool present,
                                      std::string& error) {
    // present is passed on its own so that an absent member reads "latitude missing" while a null
    // or wrong-kind member reads "latitude is not a number".
    if (!present) {
        error = std::string(name) + " missing";
        return std::nullopt;
    }
    // error is set only when no number comes back, and the empty optional is then returned as it
    // stands.
    const auto number = ip_service_number(value);
    if (!number)
        error = std::string(name) + " is not a number";
    return number;
}

// A position only when both coordinates lie on the globe: a service's absurd answer is never
// stored or sent on to the forecast service.
IpLocation position(double latitude, double longitude, const std::string& prefix = {}) {
    // The range is tested in negated form so that NaN fails too, since every comparison with NaN
    // is false. For example, latitude 91 with prefix "ipinfo loc " gives "ipinfo loc latitude out
    // of range (-90..90)".
    if (!(latitude >= -90.0 && latitude <= 90.0))
        return failure(prefix + "latitude out of range (-90..90)");
    if (!(longitude >= -180.0 && longitude <= 180.0))
        return failure(prefix + "longitude out of range (-180..180)");
    IpLocation r;
    r.ok = true;
    r.latitude = latitude;
    r.longitude = longitude;
    return r;
}

IpLocation from_members(const Json& body) {
    const auto lat_it = body.find("latitude");
    const auto lon_it = body.find("longitude");
    std::string error;
    // none gives read_coordinate something to refer to for an absent member. Because present is
    // then false, it reports "missing" without reading the value.
    const Json none;
    const auto lat = read_coordinate(lat_it != body.end() ? *lat_it : none, "latitude",
                                     lat_it != body.end(), error);
    // Latitude is checked first, so an answer that lacks both coordinates reports only latitude.
    if (!lat)
        return failure(error);
    const auto lon = read_coordinate(lon_it != body.end() ? *lon_it : none, "longitude",
                                     lon_it != body.end(), error);
    if (!lon)
        return failure(error);
    return position(*lat, *lon);
}

IpLocation not_an_object() {
    return failure("answer is not a JSON object");
}

// A text message is used as it stands. Any other kind is dumped as compact JSON with invalid UTF-8
// replaced rather than thrown, so a message of 42 gives "42".
std::string text_of(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

IpLocation fetch(const std::string& base, const char* path, const ServiceEndpoints& services,
                 IpLocation (*reader)(const Json&, std::string_view), std::string_view host) {
    std::string url = base;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    HttpRequest request;
    request.url = url + path;
    request.timeout_ms = services.ip_timeout_ms;
    request.ca_file = services.ca_file;
    request.exchange_timeout_ms = services.ip_exchange_timeout_ms;
    const HttpResult result = http_get_json(request);
    if (!result.ok)
        return failure(result.error);
    // A library exception raised inside a reader becomes a failed IpLocation carrying the tag-free
    // text, so no exception leaves fetch.
    try {
        return reader(result.json, host);
    } catch (const Json::exception& e) {
        return failure(json_error_text(e));
    }
}

} // namespace

// An overflowing number in the answer arrives as an infinity from read_json_answer, and a text
// such as "1e999" may parse to one. The finiteness test refuses both, so no infinite coordinate
// reaches position.
std::optional<double> ip_service_number(const Json& value) {
    std::optional<double> number;
    if (value.is_number())
        number = value.get<double>();
    else if (value.is_string())
        number = parse_number_text(value.get_ref<const std::string&>());
    if (number && !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// When QUrl finds no host, the whole address is returned, so a failure message still names
// something.
std::string service_host(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
    const QString host = parsed.host();
    return host.isEmpty() ? std::string(url) : host.toStdString();
}

IpLocation read_ip_service_1(const Json& body, std::string_view host) {
    if (!body.is_object())
        return not_an_object();
    // A missing "success" goes straight to the coordinates; only a present one that truth_value
    // judges false fails the answer.
    const auto success = body.find("success");
    if (success != body.end() && !truth_value(*success)) {
        const auto message = body.find("message");
        if (message == body.end() || message->is_null())
            return failure(std::string(host) + " failed");
        return failure(text_of(*message));
    }
    return from_members(body);
}

IpLocation read_ip_service_2(const Json& body) {
    if (!body.is_object())
        return not_an_object();
    return from_members(body);
}

IpLocation read_ip_service_3(const Json& body) {
    if (!body.is_object())
        return not_an_object();
    // An absent "loc" becomes "", which has no comma and so fails as "ipinfo loc missing".
    const auto loc_it = body.find("loc");
    if (loc_it != body.end() && !loc_it->is_string())
        return failure("ipinfo loc is not a text");
    const std::string loc = loc_it != body.end() ? loc_it->get<std::string>() : std::string();
    // The text is split at the first comma, so "12.5,-3.25" gives "12.5" and "-3.25".
    const auto comma = loc.find(',');
    if (comma == std::string::npos)
        return failure("ipinfo loc missing");
    std::string error;
    // Each part is wrapped as a JSON text so that it follows the same numeric-text rule as the
    // other services, and its error gains the "ipinfo loc " prefix.
    const auto lat = read_coordinate(Json(loc.substr(0, comma)), "latitude", true, error);
    if (!lat)
        return failure("ipinfo loc " + error);
    const auto lon = read_coordinate(Json(loc.substr(comma + 1)), "longitude", true, error);
    if (!lon)
        return failure("ipinfo loc " + error);
    return position(*lat, *lon, "ipinfo loc ");
}

// Only service 1 uses the host, for its "failed" message; the other two wrap their readers in
// capture-less lambdas that ignore it.
IpLocation fetch_ip_service_1(const ServiceEndpoints& services) {
    return fetch(services.ip_service_1, "/", services, read_ip_service_1,
                 service_host(services.ip_service_1));
}

IpLocation fetch_ip_service_2(const ServiceEndpoints& services) {
    return fetch(services.ip_service_2, "/json/", services,
                 [](const Json& body, std::string_view) { return read_ip_service_2(body); }, {});
}

IpLocation fetch_ip_service_3(const ServiceEndpoints& services) {
    return fetch(services.ip_service_3, "/json", services,
                 [](const Json& body, std::string_view) { return read_ip_service_3(body); }, {});
}

} // namespace orvane
