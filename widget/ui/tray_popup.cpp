#include "tray_popup.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TrayPopup::TrayPopup()
    : QWidget(nullptr)
    , frame(nullptr)
    , btn_show(nullptr)
    , btn_settings(nullptr)
    , chk_autostart(nullptr)
    , btn_quit(nullptr) {
    // Tool contains Popup's bits, so this is a frameless tool window: no taskbar button, no
    // mouse grab, and it does not close by itself on a click elsewhere.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::Tool);
    // Only the rounded frame shows.
    setAttribute(Qt::WA_TranslucentBackground);

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("popupFrame"));

    btn_show = new QPushButton(QStringLiteral("Show/Hide"));
    btn_settings = new QPushButton(QStringLiteral("Settings"));
    chk_autostart = new QCheckBox(QStringLiteral("Start with Windows"));
    btn_quit = new QPushButton(QStringLiteral("Quit"));
    btn_show->setObjectName(QStringLiteral("btn_show"));
    btn_settings->setObjectName(QStringLiteral("btn_settings"));
    chk_autostart->setObjectName(QStringLiteral("chk_autostart"));
    btn_quit->setObjectName(QStringLiteral("btn_quit"));

    connect(btn_show, &QPushButton::clicked, this, &TrayPopup::_emit_show);
    connect(btn_settings, &QPushButton::clicked, this, &TrayPopup::_emit_settings);
    connect(chk_autostart, &QCheckBox::toggled, this, &TrayPopup::action_toggle_autostart);
    connect(btn_quit, &QPushButton::clicked, this, &TrayPopup::_emit_quit);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(6);
    inner->addWidget(btn_show);
    inner->addWidget(btn_settings);
    inner->addWidget(chk_autostart);
    inner->addWidget(btn_quit);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

void TrayPopup::show_autostart(bool enabled) {
    // Showing the popup writes neither the file nor the entry.
    const QSignalBlocker block(chk_autostart);
    chk_autostart->setChecked(enabled);
}

// Each handler hides only after the connected slot has returned, so the popup stays up while,
// for example, the modal settings dialog runs.
void TrayPopup::_emit_show() {
    emit action_toggle_show();
    hide();
}

void TrayPopup::_emit_settings() {
    emit action_settings();
    hide();
}

void TrayPopup::_emit_quit() {
    emit action_quit();
    hide();
}

void TrayPopup::focusOutEvent(QFocusEvent* event) {
    hide();
    QWidget::focusOutEvent(event);
}

} // namespace ui
