#include "startup_cover.h"

#include "constants.h"
#include "cover_geometry.h"
#include "platform.h"

#include <QGuiApplication>
#include <QScreen>

StartupCover::StartupCover(int x, int y, int w, int h, double opacity)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background-color: #000000;"));
    setWindowOpacity(opacity);
    setGeometry(x, y, w, h);
}

QRect _get_virtual_cover_geometry() {
    std::vector<QRect> rects;
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s)
            rects.push_back(s->geometry());
    }
    return orvane::virtual_cover_geometry(rects);
}

void _win_force_topmost(WId hwnd) {
    platform::force_topmost(static_cast<std::uintptr_t>(hwnd));
}

void set_windows_appusermodelid() {
    platform::set_app_user_model_id(orvane::APPUSERMODELID);
}
