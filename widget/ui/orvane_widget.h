#pragma once

#include "config_rules.h"
#include "http_client.h"
#include "platform.h"
#include "services.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

class KeyValueRow;
class LocationWorker;
class QFrame;
class QTimer;
class TitleBar;
class TrayPopup;

// What the main window takes from outside. The defaults are the real program's; tests pass
// their own folder, loopback services and system stand-ins.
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
class OrvaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit OrvaneWidget(WidgetOptions options = {});
    ~OrvaneWidget() override;

    orvane::Json load_or_create_config();
    void save_config();
    QIcon load_icon();
    void save_window_pos();
    void restore_window_pos();
    void rearm_timer();

    // Forecast request and refresh.
    void refresh();
    orvane::HttpResult fetch_open_meteo(const std::string& lat, const std::string& lon);

    // Location lookup.
    void ensure_location_then_refresh();
    void start_location_worker();
    void on_got_location(double latitude, double longitude, const QString& source);
    void on_location_failed(const QString& message);

    // Tray icon, popup and autostart.
    QSystemTrayIcon* setup_tray();
    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void show_tray_popup();
    void apply_autostart_setting();
    void toggle_autostart_from_popup(bool enabled);

    // Dialogs.
    void open_settings();
    void open_about();

    void hide_to_tray();
    void show_from_tray();
    void toggle_show_hide();
    void quit_app();

    const WidgetOptions options;
    QString cfg_path;
    orvane::Json cfg;
    LocationWorker* loc_worker = nullptr;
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

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's size once shown, which the position restore keeps on the screen.
    QSize _size_on_screen() const;
    void _start_fade_in();
    void _repaint_whole();
    void _release_worker();

    bool _did_startup_fade = false;
    QTimer* _fade_timer = nullptr;
    // A refresh triggered while one runs (in its pending-events step) is dropped: the running
    // one reads the coordinates only after that step, so it already covers the trigger.
    bool _refreshing = false;
};

// The icon file's full path when it exists, else "".
QString resource_icon_path();
