#include "location_worker.h"

#include <exception>

#if defined(__SANITIZE_THREAD__)
#define ORVANE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_TSAN 1
#endif
#endif
#ifdef ORVANE_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ui {

namespace {

// QThread hands a finished thread back through its own futex-based mutex, which
// ThreadSanitizer cannot see into when Qt itself is not built with it. These two marks state
// what isRunning() and wait() already guarantee, so that its checks of the worker stay exact:
// everything run() did happens before the worker is destroyed. They are empty otherwise.
struct ThreadDoneMark {
    const LocationWorker* worker;
    ~ThreadDoneMark() {
#ifdef ORVANE_TSAN
        __tsan_release(const_cast<LocationWorker*>(worker));
#endif
    }
};

void taken_back(const LocationWorker* worker) {
#ifdef ORVANE_TSAN
    __tsan_acquire(const_cast<LocationWorker*>(worker));
#else
    (void)worker;
#endif
}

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

// Only ever destroyed once its thread has finished, or never started.
LocationWorker::~LocationWorker() {
    taken_back(this);
}

void LocationWorker::run() {
    // First in, so it is marked last, after every local is gone.
    const ThreadDoneMark done{this};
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

} // namespace ui
