#include "orvane_widget.h"

#include "config.h"
#include "constants.h"
#include "key_value_row.h"
#include "location_worker.h"
#include "main_window_flags.h"
#include "theme.h"
#include "title_bar.h"
#include "tray_popup.h"
#include "window_position.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using orvane::Json;

namespace ui {

namespace {

QString executable_dir() {
    const std::string exe = platform::executable_path();
    if (!exe.empty())
        return QFileInfo(QString::fromStdString(exe)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace

QString resource_icon_path() {
    const QString path =
        QDir(executable_dir()).filePath(QStringLiteral("_internal/.assets/vo_zived_azud.ico"));
    return QFileInfo(path).isFile() ? path : QString();
}

OrvaneWidget::OrvaneWidget(WidgetOptions opts)
    : QWidget(nullptr)
    , options(std::move(opts)) {
    cfg_path = options.cfg_path.isEmpty()
                   ? QDir(executable_dir()).filePath(QString::fromUtf8(orvane::CONFIG_NAME))
                   : options.cfg_path;
    cfg = load_or_create_config();

    setWindowFlags(orvane::main_window_flags(cfg));

    setWindowOpacity(0.0);
    _did_startup_fade = false;
    _fade_timer = nullptr;
    setAttribute(Qt::WA_TranslucentBackground);
    // Users hover it on the desktop while another program has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    icon = load_icon();
    if (!icon.isNull())
        setWindowIcon(icon);

    root = new QFrame(this);
    root->setObjectName(QStringLiteral("rootFrame"));

    tb = new TitleBar(this, QStringLiteral("ORVANE WIDGET"), true, true, true, true, true);
    connect(tb, &TitleBar::sig_refresh, this, &OrvaneWidget::refresh);
    connect(tb, &TitleBar::sig_settings, this, &OrvaneWidget::open_settings);
    connect(tb, &TitleBar::sig_about, this, &OrvaneWidget::open_about);
    connect(tb, &TitleBar::sig_min, this, &OrvaneWidget::hide_to_tray);
    connect(tb, &TitleBar::sig_close, this, &OrvaneWidget::quit_app);

    const auto row = [](const char* name, const char* key) {
        auto* r = new KeyValueRow(QString::fromLatin1(key), 86);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    r_time = row("r_time", "TIME");
    r_loc = row("r_loc", "LAT/LON");
    r_sky = row("r_sky", "SKY");
    r_dew = row("r_dew", "DEW");
    r_pres = row("r_pres", "PRESS");
    r_wind = row("r_wind", "WIND");
    r_sun = row("r_sun", "SUN");
    r_moon = row("r_moon", "MOON");

    const QFont key_font(QString::fromLatin1(FONT_FAMILY), 12, 800);
    // The style sheet draws the values at row_value_font()'s weight on top of this.
    const QFont value_font(QString::fromLatin1(FONT_FAMILY), VALUE_POINT_SIZE, QFont::Normal);
    for (KeyValueRow* r : {r_time, r_loc, r_sky, r_dew, r_pres, r_wind, r_sun, r_moon}) {
        r->key_label()->setFont(key_font);
        r->value_label()->setFont(value_font);
    }

    auto* lay = new QVBoxLayout(root);
    lay->setContentsMargins(12, 10, 12, 10);
    lay->setSpacing(7);
    lay->addWidget(tb);
    lay->addWidget(r_time);
    lay->addWidget(r_loc);
    lay->addWidget(make_divider());
    lay->addWidget(r_sky);
    lay->addWidget(make_divider());
    lay->addWidget(r_dew);
    lay->addWidget(make_divider());
    lay->addWidget(r_pres);
    lay->addWidget(r_wind);
    lay->addWidget(r_sun);
    lay->addWidget(r_moon);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(root);

    resize(480, 246);
    restore_window_pos();

    tray = setup_tray();
    popup = new TrayPopup();
    connect(popup, &TrayPopup::action_settings, this, &OrvaneWidget::open_settings);
    connect(popup, &TrayPopup::action_toggle_show, this, &OrvaneWidget::toggle_show_hide);
    connect(popup, &TrayPopup::action_toggle_autostart, this,
            &OrvaneWidget::toggle_autostart_from_popup);
    connect(popup, &TrayPopup::action_quit, this, &OrvaneWidget::quit_app);

    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("timer"));
    connect(timer, &QTimer::timeout, this, &OrvaneWidget::refresh);
    rearm_timer();

    // Once the event loop has ended, a lookup's late result must not touch the record or the
    // file. Cut the worker off and drop a result already queued for this window.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (loc_worker)
            loc_worker->disconnect(this);
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    });

    apply_autostart_setting();
    ensure_location_then_refresh();
}

OrvaneWidget::~OrvaneWidget() {
    _release_worker();
    delete popup;
}

void OrvaneWidget::_release_worker() {
    if (!loc_worker)
        return;
    // Its result must never reach a window that is going away.
    loc_worker->disconnect(this);
    if (loc_worker->isRunning() && !loc_worker->wait(options.worker_wait_ms)) {
        // Still blocked in the system's location request: leave the worker to end with the
        // process rather than destroy a running thread.
        loc_worker.release();
        return;
    }
    loc_worker.reset();
}

Json OrvaneWidget::load_or_create_config() {
    return orvane::load_or_create_config(cfg_path);
}

void OrvaneWidget::save_config() {
    orvane::save_config(cfg_path, cfg);
}

QIcon OrvaneWidget::load_icon() {
    const QString path = resource_icon_path();
    return path.isEmpty() ? QIcon() : QIcon(path);
}

void OrvaneWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    QTimer::singleShot(250, this, &OrvaneWidget::save_window_pos);
}

void OrvaneWidget::save_window_pos() {
    if (!isVisible())
        return;
    const QPoint p = pos();
    cfg[orvane::WINDOW_X.name] = p.x();
    cfg[orvane::WINDOW_Y.name] = p.y();
    save_config();
}

void OrvaneWidget::restore_window_pos() {
    std::vector<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.push_back(s->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto target = orvane::restored_window_position(
        orvane::stored_value(cfg, orvane::WINDOW_X), orvane::stored_value(cfg, orvane::WINDOW_Y),
        areas, primary ? primary->availableGeometry() : QRect(), _size_on_screen());
    if (target)
        move(*target);
}

QSize OrvaneWidget::_size_on_screen() const {
    // The rows in their fonts may ask for more than the size set at construction; the window
    // is then shown at what its layout asks for.
    return size().expandedTo(minimumSizeHint());
}

void OrvaneWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_did_startup_fade) {
        _did_startup_fade = true;
        _start_fade_in();
    }
}

void OrvaneWidget::_start_fade_in() {
    setWindowOpacity(0.0);
    if (_fade_timer)
        _fade_timer->stop();
    delete _fade_timer;
    _fade_timer = new QTimer(this);
    _fade_timer->setObjectName(QStringLiteral("fade_timer"));
    connect(_fade_timer, &QTimer::timeout, this, [this] {
        const double next = windowOpacity() + 0.16;
        if (next >= 1.0) {
            setWindowOpacity(1.0);
            _fade_timer->stop();
            _repaint_whole();
        } else {
            setWindowOpacity(next);
        }
    });
    _fade_timer->start(12);
}

void OrvaneWidget::rearm_timer() {
    timer->stop();
    timer->start(orvane::refresh_interval_minutes(cfg) * 60 * 1000);
}

void OrvaneWidget::hide_to_tray() {
    hide();
}

void OrvaneWidget::show_from_tray() {
    show();
    raise();
    activateWindow();
    _repaint_whole();
}

void OrvaneWidget::_repaint_whole() {
    // Some systems (Wine's layered windows among them) apply a new opacity only to what is
    // drawn after it, so a window first drawn early in the fade would stay faint where nothing
    // changes. Drawing all of it once more brings the final frame to the screen opaque.
    update();
}

void OrvaneWidget::toggle_show_hide() {
    if (isVisible())
        hide_to_tray();
    else
        show_from_tray();
}

void OrvaneWidget::quit_app() {
    if (tray)
        tray->hide();
    QApplication::quit();
}

void OrvaneWidget::closeEvent(QCloseEvent* event) {
    save_window_pos();
    if (tray)
        tray->hide();
    event->accept();
    QTimer::singleShot(0, qApp, &QApplication::quit);
}

void OrvaneWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
}

} // namespace ui
