#include "tray_popup.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

TrayPopup::TrayPopup()
    : QWidget(nullptr)
    , frame(new QFrame(this))
    , btn_show(new QPushButton(QStringLiteral("Show/Hide")))
    , btn_settings(new QPushButton(QStringLiteral("Settings")))
    , chk_autostart(new QCheckBox(QStringLiteral("Start with Windows")))
    , btn_quit(new QPushButton(QStringLiteral("Quit"))) {}
