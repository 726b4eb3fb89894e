#pragma once

#include "ip_services.h"
#include "platform.h"
#include "services.h"

#include <QThread>

#include <functional>

namespace ui {

// One location lookup on a thread of its own: the system's location service first, then, when
// allowed, the three IP services in their order. Reports through exactly one signal. The thread
// runs no event loop; every wait in it is a plain blocking call.
class LocationWorker : public QThread {
    Q_OBJECT
public:
    explicit LocationWorker(
        bool allow_ip_fallback,
        std::function<platform::GeoResult()> geolocate = platform::request_geoposition,
        orvane::ServiceEndpoints services = {});
    ~LocationWorker() override;

signals:
    void got_location(double latitude, double longitude, const QString& source);
    void failed(const QString& message);

protected:
    void run() override;

private:
    orvane::IpLocation _get_winrt_location() const;
    orvane::IpLocation _ip_service_1() const;
    orvane::IpLocation _ip_service_2() const;
    orvane::IpLocation _ip_service_3() const;

    const bool allow_ip_fallback;
    const std::function<platform::GeoResult()> _geolocate;
    const orvane::ServiceEndpoints _services;
};

} // namespace ui
