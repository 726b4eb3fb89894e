#pragma once

#include "config_rules.h"
#include "http_client.h"
#include "platform.h"
#include "services.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class QFrame;
class QTimer;

namespace ui {

class KeyValueRow;
class LocationWorker;
class TitleBar;
class TrayPopup;

// What the main window takes from outside. The defaults are the real program's: its services
// and the Run-key writer. Tests take theirs from one harness, which replaces every one of them.
struct WidgetOptions {
    QString cfg_path; // empty: beside the executable
    orvane::ServiceEndpoints services;
    std::function<platform::GeoResult()> geolocate = platform::request_geoposition;
    std::function<std::pair<bool, std::string>(bool, const std::string&, const std::string&)>
        set_autostart = platform::set_autostart;
    // How long closing waits for a running location lookup before leaving it to the process.
    int worker_wait_ms = 2000;
};

// The widget's one main window: title bar, eight rows, the configuration record and its file.
// Its children carry their member names as object names (the rows "r_time" to "r_moon", the
// refresh "timer", the "fade_timer" while the window fades in).
class OrvaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit OrvaneWidget(WidgetOptions options = {});
    ~OrvaneWidget() override;

    // The configuration record as the window holds it.
    const orvane::Json& config() const { return cfg; }

    // What the title bar, the tray icon and its popup do.
    void refresh();
    void open_settings();
    void open_about();
    void show_tray_popup();
    void hide_to_tray();
    void show_from_tray();
    void toggle_show_hide();
    void quit_app();

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Tests reach the record, the worker and the steps below through this one door.
    friend struct OrvaneWidgetTestAccess;

    orvane::Json load_or_create_config();
    void save_config();
    QIcon load_icon();
    void save_window_pos();
    void restore_window_pos();
    void rearm_timer();
    orvane::HttpResult fetch_open_meteo(const std::string& lat, const std::string& lon);

    // Location lookup.
    void ensure_location_then_refresh();
    void start_location_worker();
    void on_got_location(double latitude, double longitude, const QString& source);
    void on_location_failed(const QString& message);

    // Tray icon, popup and autostart.
    QSystemTrayIcon* setup_tray();
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void apply_autostart_setting();
    void toggle_autostart_from_popup(bool enabled);

    // The window's size once shown, which the position restore keeps on the screen.
    QSize _size_on_screen() const;
    void _start_fade_in();
    void _repaint_whole();
    void _release_worker();

    const WidgetOptions options;
    QString cfg_path;
    orvane::Json cfg;
    // Null until the first lookup. Released rather than destroyed when closing finds it still
    // blocked in the system's request: a running thread must not be destroyed.
    std::unique_ptr<LocationWorker> loc_worker;
    QIcon icon; // null when no icon file was found
    QFrame* root = nullptr;
    TitleBar* tb = nullptr;
    KeyValueRow* r_time = nullptr;
    KeyValueRow* r_loc = nullptr;
    KeyValueRow* r_sky = nullptr;
    KeyValueRow* r_dew = nullptr;
    KeyValueRow* r_pres = nullptr;
    KeyValueRow* r_wind = nullptr;
    KeyValueRow* r_sun = nullptr;
    KeyValueRow* r_moon = nullptr;
    QSystemTrayIcon* tray = nullptr;
    TrayPopup* popup = nullptr; // a top-level window of its own, deleted with this one
    QTimer* timer = nullptr;

    bool _did_startup_fade = false;
    QTimer* _fade_timer = nullptr;
    // A refresh triggered while one runs (in its pending-events step) is dropped: the running
    // one reads the coordinates only after that step, so it already covers the trigger.
    bool _refreshing = false;
};

// The icon file's full path when it exists, else "".
QString resource_icon_path();

} // namespace ui
