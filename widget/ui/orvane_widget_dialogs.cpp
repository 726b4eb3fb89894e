// The settings and about dialogs as the main window runs them.
#include "orvane_widget.h"

#include "about_dialog.h"
#include "main_window_flags.h"
#include "settings_dialog.h"

namespace ui {

void OrvaneWidget::open_settings() {
    SettingsDialog dlg(this, cfg);
    if (dlg.exec() != QDialog::Accepted)
        return;

    // Overwrite in place so the file keeps its key order and any keys we do not know.
    const orvane::Json values = dlg.get_values();
    for (auto it = values.begin(); it != values.end(); ++it)
        cfg[it.key()] = it.value();
    save_config();

    // Setting flags hides the window; show_from_tray brings it back.
    setWindowFlags(orvane::main_window_flags(cfg));
    setAttribute(Qt::WA_TranslucentBackground);
    show_from_tray();
    apply_autostart_setting();
    rearm_timer();
    ensure_location_then_refresh();
}

void OrvaneWidget::open_about() {
    AboutDialog dlg(this);
    dlg.exec();
}

} // namespace ui
