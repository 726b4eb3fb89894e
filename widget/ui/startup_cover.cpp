/*
 * Builds the black cover window and works out the rectangle it must span from every screen's
 * geometry.
 */
#include "startup_cover.h"

#include "cover_geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui {

StartupCover::StartupCover(int x, int y, int w, int h, double opacity)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    // Clicks pass through to whatever lies beneath, and showing the cover does not take focus from
    // other windows.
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
        // Null screen entries are skipped; the bounding itself is left to the config layer's
        // helper.
        if (s)
            rects.push_back(s->geometry());
    }
    return orvane::virtual_cover_geometry(rects);
}

} // namespace ui
