#include "platform.h"

namespace platform {

GeoResult request_geoposition() {
    GeoResult r;
    r.error = "not implemented";
    return r;
}

} // namespace platform
