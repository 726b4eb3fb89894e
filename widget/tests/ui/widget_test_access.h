#pragma once
// How tests reach into a main window: its children by their object names, and, through the one
// friend of the class, the few things a user cannot reach (the record as it runs, the location
// worker, the tray popup and the steps the program takes on its own).

#include "key_value_row.h"
#include "location_worker.h"
#include "orvane_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace ui {

struct OrvaneWidgetTestAccess {
    // The record itself, for a test that changes what a running window holds.
    static orvane::Json& cfg(OrvaneWidget& w) { return w.cfg; }
    // Null until the window's first lookup.
    static LocationWorker* worker(const OrvaneWidget& w) { return w.loc_worker.get(); }
    static TrayPopup* popup(const OrvaneWidget& w) { return w.popup; }
    static void ensure_location_then_refresh(OrvaneWidget& w) { w.ensure_location_then_refresh(); }
    static void start_location_worker(OrvaneWidget& w) { w.start_location_worker(); }
    static void apply_autostart_setting(OrvaneWidget& w) { w.apply_autostart_setting(); }
};

} // namespace ui

using TestAccess = ui::OrvaneWidgetTestAccess;

// The main window's rows from top to bottom.
inline constexpr const char* ROW_NAMES[] = {"r_time", "r_loc",  "r_sky", "r_dew",
                                            "r_pres", "r_wind", "r_sun", "r_moon"};

// The main window's row of that name, "r_time" to "r_moon".
inline ui::KeyValueRow* row(const QWidget& w, const char* name) {
    return w.findChild<ui::KeyValueRow*>(QString::fromLatin1(name));
}

// The row's value label.
inline ui::ValueLabel* value_of(const QWidget& w, const char* name) {
    return row(w, name)->value_label();
}

// The whole text of the row's value, however much of it shows.
inline QString value_text(const QWidget& w, const char* name) {
    return value_of(w, name)->full_text();
}

// The window's refresh timer.
inline QTimer* refresh_timer(const QWidget& w) {
    return w.findChild<QTimer*>(QStringLiteral("timer"));
}

// A title bar's title label.
inline QLabel* bar_title(const QWidget* bar) {
    return bar->findChild<QLabel*>(QStringLiteral("title"));
}

// A title bar's button by the text it shows: "\u21BB" refresh, "\u2261" settings, "i" about,
// "-" minimise, "x" close.
inline QPushButton* bar_button(const QWidget* bar, const QString& text) {
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}
