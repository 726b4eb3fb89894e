// The location step: a lookup on the worker thread or a refresh at once.
#include "orvane_widget.h"

#include "config_keys.h"
#include "key_value_row.h"
#include "location_worker.h"
#include "six_decimals.h"
#include "status_text.h"

#include <QDateTime>
#include <QLabel>

using orvane::Json;

namespace ui {

namespace {

const QString LOCATING_TEXT = QStringLiteral("Locating\u2026 (WinRT; IP fallback optional)");
const QString FAILED_TEXT = QStringLiteral("Location failed (enable Windows Location Services?)");

} // namespace

// With automatic location on, or either stored coordinate empty, this shows the locating text and
// starts a lookup. The refresh then comes later from on_got_location. Otherwise it refreshes at
// once from the stored coordinates. When the lookup fails, only the failure text appears and no
// refresh runs.
void OrvaneWidget::ensure_location_then_refresh() {
    const bool automatic = orvane::auto_location(cfg);
    if (automatic || orvane::stored_latitude(cfg).empty() ||
        orvane::stored_longitude(cfg).empty()) {
        r_time->set_value(LOCATING_TEXT);
        start_location_worker();
        return;
    }
    refresh();
}

void OrvaneWidget::start_location_worker() {
    // A lookup still running is left alone. Its own result will save the coordinates and refresh,
    // so a second one would add nothing.
    if (loc_worker && loc_worker->isRunning())
        return;

    // Read from the record at each start, so a changed setting applies to the next lookup; the
    // worker keeps its copy fixed.
    const bool allow_ip_fallback = orvane::allow_ip_fallback(cfg);
    // The one before, if any, has finished.
    loc_worker =
        std::make_unique<LocationWorker>(allow_ip_fallback, options.geolocate, options.services);
    // The worker object lives on this thread but emits from run() on its own thread, so
    // AutoConnection queues both signals and the slots run on the GUI thread.
    connect(loc_worker.get(), &LocationWorker::got_location, this, &OrvaneWidget::on_got_location,
            Qt::AutoConnection);
    connect(loc_worker.get(), &LocationWorker::failed, this, &OrvaneWidget::on_location_failed,
            Qt::AutoConnection);
    loc_worker->start();
}

void OrvaneWidget::on_got_location(double latitude, double longitude, const QString& source) {
    // Saved to the record and the file first, because refresh reads the coordinates back through
    // stored_latitude and stored_longitude.
    cfg[orvane::LATITUDE.name] = orvane::six_decimals(latitude);
    cfg[orvane::LONGITUDE.name] = orvane::six_decimals(longitude);
    cfg[orvane::LAST_LOC_SOURCE.name] = source.toStdString();
    cfg[orvane::LAST_LOC_TIME.name] = static_cast<long long>(QDateTime::currentSecsSinceEpoch());
    save_config();
    refresh();
}

void OrvaneWidget::on_location_failed(const QString& message) {
    // The other rows keep what they showed; the message goes to the LAT/LON row through
    // first_characters with 80.
    r_time->set_value(FAILED_TEXT);
    r_loc->set_value(first_characters(message, 80));
}

} // namespace ui
