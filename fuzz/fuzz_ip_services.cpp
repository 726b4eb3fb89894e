// The three IP-service readers from any answer: a position on the globe or a reason, never a
// crash.
#include "fuzz_support.h"
#include "ip_services.h"

#include <cmath>

namespace {

// empty_reason_allowed: service 1 fails with its "message" as it stands, which may be "".
void check_outcome(const orvane::IpLocation& r, bool empty_reason_allowed = false) {
    if (r.ok) {
        fuzz::check(r.error.empty(), "success carries no reason");
        fuzz::check(std::isfinite(r.latitude) && std::isfinite(r.longitude),
                    "a position is finite");
        fuzz::check(r.latitude >= -90.0 && r.latitude <= 90.0 && r.longitude >= -180.0 &&
                        r.longitude <= 180.0,
                    "a position lies on the globe");
    } else {
        fuzz::check(!r.error.empty() || empty_reason_allowed, "a failure says why");
        fuzz::check(fuzz::valid_utf8(r.error), "the reason is UTF-8");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes(data, size);
    // Configured addresses are not outside input, but the host reading must hold for any text.
    (void)orvane::service_host(text);

    const auto body = fuzz::read_json(text);
    if (!body)
        return 0;
    const bool empty_message =
        body->is_object() && body->contains("message") && (*body)["message"] == orvane::Json("");
    check_outcome(orvane::read_ip_service_1(*body, "ipwho.is"), empty_message);
    check_outcome(orvane::read_ip_service_2(*body));
    check_outcome(orvane::read_ip_service_3(*body));
    if (body->is_object()) {
        for (const auto& item : body->items()) {
            const auto n = orvane::ip_service_number(item.value());
            fuzz::check(!n || std::isfinite(*n), "a coordinate is finite");
        }
    }
    return 0;
}
