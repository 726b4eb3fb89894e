// The tray icon, its popup and the autostart entry.
#include "orvane_widget.h"

#include "autostart_cmd.h"
#include "config_keys.h"
#include "constants.h"
#include "key_value_row.h"
#include "popup_placement.h"
#include "status_text.h"
#include "tray_popup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace ui {

QSystemTrayIcon* OrvaneWidget::setup_tray() {
    auto* t = new QSystemTrayIcon(this);
    if (!icon.isNull())
        t->setIcon(icon);
    t->setToolTip(QString::fromUtf8(orvane::APP_NAME));
    connect(t, &QSystemTrayIcon::activated, this, &OrvaneWidget::on_tray_activated);
    // Shown whether or not the desktop says it has a notification area: a missing one must not
    // change what the program does. No context menu, so a right click arrives as Context.
    t->show();
    return t;
}

void OrvaneWidget::on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        toggle_show_hide();
        break;
    case QSystemTrayIcon::Context:
        show_tray_popup();
        break;
    default:
        break;
    }
}

void OrvaneWidget::show_tray_popup() {
    popup->show_autostart(orvane::autostart_enabled(cfg));
    popup->adjustSize();
    const QSize hint = popup->sizeHint();

    const QPoint pos = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect geo = screen ? screen->availableGeometry() : QRect();

    const QPoint where = orvane::tray_popup_position(
        pos, geo, hint, orvane::stored_value(cfg, orvane::TRAY_POPUP_DX),
        orvane::stored_value(cfg, orvane::TRAY_POPUP_DY));

    popup->resize(hint);
    popup->move(where);
    popup->show();
    popup->raise();
    popup->activateWindow();
}

void OrvaneWidget::apply_autostart_setting() {
    const bool enabled = orvane::autostart_enabled(cfg);
    const auto& writer = options.set_autostart ? options.set_autostart : platform::set_autostart;
    const auto [ok, err] = writer(enabled, orvane::APP_NAME, orvane::get_autostart_cmd());
    if (!ok)
        r_time->set_value(QStringLiteral("Autostart error: ") + first_characters(err, 70));
}

void OrvaneWidget::toggle_autostart_from_popup(bool enabled) {
    cfg[orvane::AUTOSTART.name] = enabled;
    save_config();
    apply_autostart_setting();
}

} // namespace ui
