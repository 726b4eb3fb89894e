#include "platform.h"

namespace platform {

GeoResult request_geoposition() {
    GeoResult r;
    r.error = "Windows location service not available on this system";
    return r;
}

} // namespace platform
