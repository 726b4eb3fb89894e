#include "location_worker.h"

#include <exception>

namespace {

// An attempt that throws still fails cleanly: the lookup must end with exactly one signal, and
// an exception escaping run() would end the program.
template <class Attempt> orvane::IpLocation guarded(Attempt attempt) {
    try {
        return attempt();
    } catch (const std::exception& e) {
        orvane::IpLocation r;
        r.error = e.what();
        return r;
    } catch (...) {
        orvane::IpLocation r;
        r.error = "unknown error";
        return r;
    }
}

} // namespace

LocationWorker::LocationWorker(bool allow_ip_fallback_,
                               std::function<platform::GeoResult()> geolocate,
                               orvane::ServiceEndpoints services)
    : QThread(nullptr)
    , allow_ip_fallback(allow_ip_fallback_)
    , _geolocate(std::move(geolocate))
    , _services(std::move(services)) {}

void LocationWorker::run() {
    const orvane::IpLocation win = guarded([this] { return _get_winrt_location(); });
    if (win.ok) {
        emit got_location(win.latitude, win.longitude, QStringLiteral("WinRT"));
        return;
    }
    const QString win_error = QString::fromStdString(win.error);
    if (!allow_ip_fallback) {
        emit failed(QStringLiteral("WinRT failed: ") + win_error);
        return;
    }

    std::string kept;
    for (const auto service : {&LocationWorker::_ip_service_1, &LocationWorker::_ip_service_2,
                               &LocationWorker::_ip_service_3}) {
        const orvane::IpLocation ip = guarded([this, service] { return (this->*service)(); });
        if (ip.ok) {
            emit got_location(ip.latitude, ip.longitude, QStringLiteral("IP"));
            return;
        }
        kept = ip.error;
    }
    emit failed(QStringLiteral("WinRT: ") + win_error + QStringLiteral(" | IP: ") +
                QString::fromStdString(kept));
}

orvane::IpLocation LocationWorker::_get_winrt_location() const {
    orvane::IpLocation r;
    if (!_geolocate) {
        r.error = "no location service";
        return r;
    }
    const platform::GeoResult g = _geolocate();
    r.ok = g.ok;
    r.latitude = g.latitude;
    r.longitude = g.longitude;
    r.error = g.error;
    return r;
}

orvane::IpLocation LocationWorker::_ip_service_1() const {
    return orvane::fetch_ip_service_1(_services);
}

orvane::IpLocation LocationWorker::_ip_service_2() const {
    return orvane::fetch_ip_service_2(_services);
}

orvane::IpLocation LocationWorker::_ip_service_3() const {
    return orvane::fetch_ip_service_3(_services);
}
