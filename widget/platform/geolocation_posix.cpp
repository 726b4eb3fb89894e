/*
 * Every request fails at once with a fixed message here, whatever the time limit; no position is
 * sought.
 */
#include "platform.h"

namespace platform {

GeoResult request_geoposition() {
    return request_geoposition_within(GEOPOSITION_TIME_LIMIT);
}

GeoResult request_geoposition_within(std::chrono::milliseconds) {
    GeoResult r;
    r.error = "Windows location service not available on this system";
    return r;
}

} // namespace platform
