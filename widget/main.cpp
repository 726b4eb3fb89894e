// The widget's start-up sequence.
#include "constants.h"
#include "orvane_widget.h"
#include "platform_adapters.h"
#include "startup_cover.h"
#include "theme.h"

#include <QApplication>
#include <QTimer>

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    ui::set_windows_appusermodelid();
    // Any exception thrown during start-up or from the event loop ends the process with exit code
    // 1.
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QString::fromLatin1(orvane::APP_NAME));
        app.setStyleSheet(ui::NIGHT_QSS);

        std::unique_ptr<ui::StartupCover> cover;
        try {
            const QRect g = ui::_get_virtual_cover_geometry();
            cover = std::make_unique<ui::StartupCover>(g.x(), g.y(), g.width(), g.height());
            cover->show();
            cover->raise();
            ui::_win_force_topmost(cover->winId());
            QApplication::processEvents();
        } catch (...) {
            if (cover)
                cover->close();
            cover.reset();
        }

        ui::OrvaneWidget window;
        window.show();

        // Raised and forced topmost again once the main window is shown, so the cover stays above
        // it until it closes.
        if (cover) {
            try {
                cover->raise();
                ui::_win_force_topmost(cover->winId());
                QApplication::processEvents();
            } catch (...) {
            }
            // Released at its close: its full-desktop backing store is the largest block of
            // memory the program would otherwise keep for the whole run.
            ui::StartupCover* closing = cover.release();
            // The cover is the timer's context object, so the close is dropped if the cover is
            // destroyed first; after the 220 ms delay deleteLater frees it.
            QTimer::singleShot(220, closing, [closing] {
                closing->close();
                closing->deleteLater();
            });
        }
        return app.exec();
    } catch (...) {
        return 1;
    }
}
