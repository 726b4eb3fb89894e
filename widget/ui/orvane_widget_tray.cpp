// The tray icon, its popup and the autostart entry.
#include "orvane_widget.h"

QSystemTrayIcon* OrvaneWidget::setup_tray() {
    return nullptr;
}
void OrvaneWidget::on_tray_activated(QSystemTrayIcon::ActivationReason) {}
void OrvaneWidget::show_tray_popup() {}
void OrvaneWidget::apply_autostart_setting() {}
void OrvaneWidget::toggle_autostart_from_popup(bool) {}
