#pragma once

#include <QWidget>

class QCheckBox;
class QFocusEvent;
class QFrame;
class QPushButton;

// The small frameless window a right click on the tray icon opens beside the pointer. It only
// emits; the main window's slots decide what the controls do.
class TrayPopup : public QWidget {
    Q_OBJECT
public:
    TrayPopup();

    QFrame* frame;
    QPushButton* btn_show;
    QPushButton* btn_settings;
    QCheckBox* chk_autostart;
    QPushButton* btn_quit;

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
};
