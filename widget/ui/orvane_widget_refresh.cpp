// The refresh cycle: the forecast request and the eight rows.
#include "orvane_widget.h"

#include "config_keys.h"
#include "constants.h"
#include "forecast.h"
#include "json_reader.h"
#include "key_value_row.h"
#include "status_text.h"
#include "sun_moon.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>

#include <exception>

using orvane::Json;

namespace ui {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

orvane::HttpResult OrvaneWidget::fetch_open_meteo(const std::string& lat, const std::string& lon) {
    return orvane::http_get_json({options.services.forecast_base + "/v1/forecast",
                                  orvane::forecast_query(lat, lon),
                                  options.services.forecast_timeout_ms, options.services.ca_file,
                                  options.services.forecast_exchange_timeout_ms});
}

void OrvaneWidget::refresh() {
    // processEvents below can deliver a timer tick or a click that calls refresh again; that
    // nested call returns here.
    if (_refreshing)
        return;
    // Setting the flag in the constructor and clearing it in the destructor resets it on every
    // return path below.
    struct Running {
        bool& flag;
        explicit Running(bool& f)
            : flag(f) {
            flag = true;
        }
        ~Running() { flag = false; }
    } running(_refreshing);

    r_time->set_value(QStringLiteral("Refreshing\u2026"));
    // Paint the text before the request blocks the GUI thread.
    QApplication::processEvents();

    const std::string lat = orvane::stored_latitude(cfg);
    const std::string lon = orvane::stored_longitude(cfg);
    // With no coordinates no request is made, and every row but TIME shows the no-value text.
    if (lat.empty() || lon.empty()) {
        r_time->set_value(QStringLiteral("No location set"));
        for (KeyValueRow* r : {r_loc, r_sky, r_dew, r_pres, r_wind, r_sun, r_moon})
            r->set_value(QString::fromUtf8(orvane::NO_VALUE));
        return;
    }

    // Holds the reason from whichever step failed; the success path returns before it is read.
    std::string error;
    try {
        // Blocks the GUI thread until the response arrives or the timeouts in options.services
        // expire.
        const orvane::HttpResult res = fetch_open_meteo(lat, lon);
        if (!res.ok) {
            error = res.error;
        } else {
            const QDateTime now_utc = QDateTime::currentDateTimeUtc();
            // The one now_utc goes to both calls, so the sun and moon times and the rows describe
            // the same instant, in the zone the response gives.
            const auto sun_moon =
                orvane::calc_sun_moon_times(lat, lon, orvane::forecast_zone(res.json), now_utc);
            const orvane::RowsResult rows = orvane::forecast_rows(
                res.json, lat, lon, orvane::stored_value(cfg, orvane::LAST_LOC_SOURCE),
                orvane::stored_value(cfg, orvane::UNITS), now_utc, sun_moon);
            // Rows change only when all eight were produced, so a partial result never mixes with
            // older values.
            if (!rows.ok) {
                error = rows.error;
            } else {
                const orvane::Rows& t = rows.rows;
                r_time->set_value(q(t.time));
                r_loc->set_value(q(t.loc));
                r_sky->set_value(q(t.sky));
                r_dew->set_value(q(t.dew));
                r_pres->set_value(q(t.pres));
                r_wind->set_value(q(t.wind));
                r_sun->set_value(q(t.sun));
                r_moon->set_value(q(t.moon));
                return;
            }
        }
    } catch (const std::exception& e) {
        // Any exception from the request or the parsing becomes text here instead of leaving the
        // slot.
        error = orvane::json_error_text(e);
    } catch (...) {
        error = "unexpected error";
    }
    // The last good weather stays on screen under the failure.
    r_time->set_value(QStringLiteral("Fetch failed"));
    // The failure reason is shown in the LAT/LON row, passed through first_characters with 80.
    r_loc->set_value(first_characters(error, 80));
}

} // namespace ui
