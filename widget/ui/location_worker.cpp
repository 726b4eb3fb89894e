#include "location_worker.h"

LocationWorker::LocationWorker(bool allow_ip_fallback_,
                               std::function<platform::GeoResult()> geolocate,
                               orvane::ServiceEndpoints services)
    : QThread(nullptr)
    , allow_ip_fallback(allow_ip_fallback_)
    , _geolocate(std::move(geolocate))
    , _services(std::move(services)) {}

void LocationWorker::run() {
    emit failed(QStringLiteral("not implemented"));
}
