// The eight rows from any forecast answer: eight non-empty texts or a reason, never a crash.
// The answer's own "units", "last_loc_source", "latitude" and "longitude" members stand in for
// the configuration values the refresh passes along (any JSON in the file), and the
// sun-and-moon step gets the answer's "timezone" as the refresh hands it on.
#include "forecast.h"
#include "fuzz_support.h"
#include "sun_moon.h"

namespace {

const orvane::Json& member(const orvane::Json& j, const char* key) {
    static const orvane::Json none;
    if (!j.is_object())
        return none;
    const auto it = j.find(key);
    return it == j.end() ? none : *it;
}

std::string coordinate(const orvane::Json& j, const char* key, const char* fallback) {
    const orvane::Json& v = member(j, key);
    return v.is_null() ? fallback : orvane::trimmed(orvane::coordinate_text(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto response = fuzz::read_json(fuzz::bytes(data, size));
    if (!response)
        return 0;
    const std::string lat = coordinate(*response, "latitude", "52.520000");
    const std::string lon = coordinate(*response, "longitude", "13.405000");
    // A moment that moves with the input, so the moon's phase and the local date vary.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(
        1700000000 + static_cast<qint64>(size % 4096) * 86413, Qt::UTC);

    const auto sun_moon =
        orvane::calc_sun_moon_times(lat, lon, orvane::forecast_zone(*response), now);
    const orvane::RowsResult r =
        orvane::forecast_rows(*response, lat, lon, member(*response, "last_loc_source"),
                              member(*response, "units"), now, sun_moon);
    if (!r.ok) {
        fuzz::check(!r.error.empty(), "a failure says why");
        fuzz::check(fuzz::valid_utf8(r.error), "the reason is UTF-8");
        return 0;
    }
    fuzz::check(r.error.empty(), "success carries no reason");
    for (const std::string* row : {&r.rows.time, &r.rows.loc, &r.rows.sky, &r.rows.dew,
                                   &r.rows.pres, &r.rows.wind, &r.rows.sun, &r.rows.moon}) {
        fuzz::check(!row->empty(), "every row has a text");
        fuzz::check(fuzz::valid_utf8(*row), "every row is UTF-8");
    }
    return 0;
}
