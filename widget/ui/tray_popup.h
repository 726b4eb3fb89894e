#pragma once

#include <QWidget>

class QCheckBox;
class QFocusEvent;
class QFrame;
class QPushButton;

namespace ui {

// The small frameless window a right click on the tray icon opens beside the pointer. It only
// emits; the main window's slots decide what the controls do. Its controls carry their member
// names as object names.
class TrayPopup : public QWidget {
    Q_OBJECT
public:
    TrayPopup();

    // Ticks the autostart box as the setting stands, without emitting.
    void show_autostart(bool enabled);

signals:
    void action_settings();
    void action_toggle_show();
    void action_toggle_autostart(bool enabled);
    void action_quit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _emit_show();
    void _emit_settings();
    void _emit_quit();

    QFrame* frame;
    QPushButton* btn_show;
    QPushButton* btn_settings;
    QCheckBox* chk_autostart;
    QPushButton* btn_quit;
};

} // namespace ui
