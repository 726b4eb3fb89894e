// The main window: its file, frame, position memory, fade-in, timers, hiding and closing, and
// the tooltips of its rows.
#include "config.h"
#include "config_files.h"
#include "https_server.h"
#include "key_value_row.h"
#include "location_worker.h"
#include "orvane_widget.h"
#include "qtest_json.h"
#include "temp_folder.h"
#include "theme.h"
#include "tooltip_text.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <vector>

using orvane::Json;
using namespace ui;

namespace {

// Records the paint events of one widget: when each came (a number the caller gives) and
// whether it covered the whole widget.
class WholePaints : public QObject {
public:
    WholePaints(QWidget* target, std::function<int()> moment)
        : _target(target)
        , _moment(std::move(moment)) {
        target->installEventFilter(this);
    }

    int count() const { return static_cast<int>(_seen.size()); }
    bool whole_after(int moment) const {
        return std::any_of(_seen.begin(), _seen.end(),
                           [&](const auto& p) { return p.first >= moment && p.second; });
    }
    bool whole_since(int index) const {
        return std::any_of(_seen.begin() + std::min(index, count()), _seen.end(),
                           [](const auto& p) { return p.second; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _target && event->type() == QEvent::Paint) {
            const auto* paint = static_cast<QPaintEvent*>(event);
            _seen.emplace_back(_moment(), (QRegion(_target->rect()) - paint->region()).isEmpty());
        }
        return false;
    }

private:
    QWidget* _target;
    std::function<int()> _moment;
    std::vector<std::pair<int, bool>> _seen;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setStyleSheet(NIGHT_QSS); }
    void fresh_start_creates_the_file_and_remembers_the_place();
    void stay_on_top_follows_the_truth_value_data();
    void stay_on_top_follows_the_truth_value();
    void stored_position_is_restored();
    void fade_in_reaches_full_opacity_on_the_seventh_tick();
    void a_move_is_saved_250_ms_later_unless_hidden();
    void close_saves_the_position_at_once();
    void hiding_keeps_the_timer_running();
    void refresh_interval_comes_from_the_file();
    void longest_rows_fit_beside_their_keys();
    void absurd_values_never_widen_the_window_data();
    void absurd_values_never_widen_the_window();
    void a_huge_value_shows_a_small_tooltip_on_the_screen_data();
    void a_huge_value_shows_a_small_tooltip_on_the_screen();
    void cleanup() { QToolTip::hideText(); }
};

namespace {

// The characters a reader sees, without the breaks and blanks that lay the text out.
QString visible_characters(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// People joined by zero-width joiners into one character as a reader sees it.
QString family_of(int people) {
    const QString person[] = {QStringLiteral("\U0001F468"), QStringLiteral("\U0001F469"),
                              QStringLiteral("\U0001F467"), QStringLiteral("\U0001F466")};
    QString family = person[0];
    for (int i = 1; i < people; ++i)
        family += QChar(0x200D) + person[i % 4];
    return family;
}

bool one_character(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    return !text.isEmpty() && characters.toNextBoundary() == text.size();
}

// The plain text of a label's text, which is markup where it escapes a service's text.
QString plain_text(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// The UTF-16 code units of text, for a message: where a cut parts a pair of surrogates, the
// two halves show.
QString code_units(const QString& text) {
    QStringList out;
    for (const QChar c : text)
        out.append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
    return out.join(QLatin1Char(' '));
}

// A tooltip holds a bounded start of the row's text, and "…" where it is cut; markup in the
// text is shown as the characters it is. Each of its lines ends between two characters as a
// reader sees them: never inside a pair of surrogates, between a letter and its accents or
// between a flag's two regional indicators.
void verify_bounded_tooltip(const QString& tip, const QString& text) {
    QVERIFY(!tip.isEmpty());
    const QString plain = plain_text(tip);
    const QString shown = visible_characters(plain);
    QVERIFY2(shown.size() <= MAX_TOOLTIP_CHARACTERS, qPrintable(tip.left(200)));
    const bool cut = shown.endsWith(QChar(0x2026));
    if (text.size() > MAX_TOOLTIP_CHARACTERS)
        QVERIFY2(cut, qPrintable(tip.right(50)));
    const QString source = visible_characters(text.left(4 * MAX_TOOLTIP_CHARACTERS));
    QVERIFY2(source.startsWith(cut ? shown.chopped(1) : shown), qPrintable(tip.left(200)));

    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, source);
    const QStringList lines = plain.split(QLatin1Char('\n'));
    qsizetype end = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = visible_characters(lines[i]);
        if (cut && i == lines.size() - 1)
            line.chop(1);
        end += line.size();
        characters.setPosition(end);
        QVERIFY2(characters.isAtBoundary(),
                 qPrintable(
                     QStringLiteral("line %1 of %2 ends inside a character: %3 | %4")
                         .arg(i + 1)
                         .arg(lines.size())
                         .arg(code_units(source.mid(end - 4, 4)), code_units(source.mid(end, 4)))));
    }
}

QRgb theme_colour(const char* name) {
    return QColor(QString::fromLatin1(name)).rgb();
}

// Near the theme's colour, give or take what antialiasing and the system's colour handling
// change.
bool close_to(QRgb p, QRgb colour, int tolerance) {
    return std::abs(qRed(p) - qRed(colour)) <= tolerance &&
           std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
}

// What a user sees of a tooltip window: its outermost ring of pixels, its border, and what lies
// within.
struct TipLook {
    int ring = 0;
    int ring_red = 0; // of the ring, in the theme's red
    int inside = 0;
    int inside_bg = 0;    // within, in the theme's background
    int inside_red = 0;   // within, in the theme's red: the text
    int inside_light = 0; // within, light grey or white in every channel

    // The border in red all round, a background that is the theme's for the most part, and
    // text in red with nothing light in it: of the pixels within that are not background, one
    // in twenty or more is the red itself, the rest being its antialiased edges. Some red text
    // is always there, if only the dots of an ellipsis where a system draws no glyph for a
    // character (Wine has none for flags or emoji). Light grey text on white fails, and so does
    // the widget's own window where no tooltip shows, whose red seldom lies on the ring.
    bool themed() const {
        const int text = inside - inside_bg;
        return ring > 0 && ring_red * 10 >= ring * 9 && inside_bg * 10 >= inside * 6 &&
               inside_red >= 4 && inside_red * 20 >= text && inside_light * 200 <= inside;
    }
    QString describe() const {
        return QStringLiteral("ring %1 px, %2 in red; within %3 px, %4 in the background, %5 in "
                              "red, %6 light")
            .arg(ring)
            .arg(ring_red)
            .arg(inside)
            .arg(inside_bg)
            .arg(inside_red)
            .arg(inside_light);
    }
};

TipLook look_of(const QImage& shot) {
    const QRgb red = theme_colour(RED);
    const QRgb bg = theme_colour(BG);
    TipLook look;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1) {
                ++look.ring;
                look.ring_red += close_to(p, red, 50);
                continue;
            }
            ++look.inside;
            look.inside_bg += close_to(p, bg, 24);
            look.inside_red += close_to(p, red, 50);
            look.inside_light += std::min({qRed(p), qGreen(p), qBlue(p)}) >= 128;
        }
    return look;
}

// What the screen shows in area (all of it by default), as a user sees it.
QImage screen_image(const QRect& area = QRect()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = area.isNull() ? screen->geometry() : area;
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Looks at area until it shows a themed tooltip or ms have passed; the last look either way.
TipLook wait_for_themed_look(const QRect& area, int ms) {
    QElapsedTimer clock;
    clock.start();
    TipLook look;
    do {
        QTest::qWait(50);
        look = look_of(screen_image(area));
    } while (!look.themed() && clock.elapsed() < ms);
    return look;
}

QWidget* shown_tooltip_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

void TestMainWindow::fresh_start_creates_the_file_and_remembers_the_place() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    OrvaneWidget w(test_options(path));
    QCOMPARE(TempFolder::read(path), golden_config("config_defaults.json"));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.size(), QSize(480, 246));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.windowFlags() & Qt::Tool);
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(w.findChild<QFrame*>(QStringLiteral("rootFrame"), Qt::FindDirectChildrenOnly));
    const QStringList keys{"TIME", "LAT/LON", "SKY", "DEW", "PRESS", "WIND", "SUN", "MOON"};
    for (int i = 0; i < 8; ++i) {
        const KeyValueRow* r = row(w, ROW_NAMES[i]);
        QVERIFY2(r, ROW_NAMES[i]);
        QCOMPARE(r->key_label()->text(), keys[i]);
        QCOMPARE(r->key_label()->width(), 86);
    }
    for (const char* name : {"r_sky", "r_dew", "r_pres", "r_wind", "r_sun", "r_moon"})
        QCOMPARE(value_text(w, name), QStringLiteral("\u2014"));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(!read_json(path)["window_x"].is_null(), 2000);
    const Json cfg = read_json(path);
    QCOMPARE(cfg["window_x"], Json(w.pos().x()));
    QCOMPARE(cfg["window_y"], Json(w.pos().y()));
}

void TestMainWindow::stay_on_top_follows_the_truth_value_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("on_top");
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("empty text") << QByteArray("\"\"") << false;
    QTest::newRow("the text false is true") << QByteArray("\"false\"") << true;
    QTest::newRow("true") << QByteArray("true") << true;
}

void TestMainWindow::stay_on_top_follows_the_truth_value() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, on_top);
    TempFolder dir;
    const QString path =
        write_config(dir, Json{{"always_on_top", Json::parse(stored.toStdString())}});
    OrvaneWidget w(test_options(path));
    QCOMPARE(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), on_top);
}

void TestMainWindow::stored_position_is_restored() {
    TempFolder dir;
    const QString path = write_config(dir, Json{{"window_x", 100.7}, {"window_y", "200"}});
    OrvaneWidget w(test_options(path));
    QCOMPARE(w.pos(), QPoint(100, 200));

    // Stored beyond the screen's far corner, the window comes back whole, 11 pixels inside the
    // right and bottom edges at the size it is shown in, which its rows make taller than 246.
    const QString beyond = write_config(dir, Json{{"window_x", 5000}, {"window_y", 4000}});
    OrvaneWidget off(test_options(beyond));
    off.show();
    QVERIFY(QTest::qWaitForWindowExposed(&off));
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(off.height() > 246, "the rows ask for more than the size set at construction");
    QCOMPARE(off.geometry().bottomRight(), g.bottomRight() - QPoint(11, 11));
}

void TestMainWindow::fade_in_reaches_full_opacity_on_the_seventh_tick() {
    TempFolder dir;
    OrvaneWidget w(test_options(dir.file(QStringLiteral("cfg.json"))));
    QCOMPARE(w.windowOpacity(), 0.0);
    w.show();
    QTimer* fade = w.findChild<QTimer*>(QStringLiteral("fade_timer"));
    QVERIFY(fade);
    QCOMPARE(fade->interval(), 12);
    QSignalSpy ticks(fade, &QTimer::timeout);
    // The frame's paints, each with the number of fade ticks before it.
    WholePaints paints(w.findChild<QFrame*>(QStringLiteral("rootFrame")),
                       [&] { return static_cast<int>(ticks.count()); });
    QTRY_COMPARE(ticks.count(), 7);
    QCOMPARE(w.windowOpacity(), 1.0);
    QVERIFY(!fade->isActive());
    // Where the system applies a new opacity only to what is drawn after it, the final frame
    // must be drawn whole once the opacity is 1.
    QTRY_VERIFY(paints.whole_after(7));
    // Later shows come at full opacity at once, and drawn whole.
    w.hide_to_tray();
    QCoreApplication::processEvents();
    const int before_show = paints.count();
    w.show_from_tray();
    QCOMPARE(w.windowOpacity(), 1.0);
    QVERIFY(!fade->isActive());
    QTRY_VERIFY(paints.whole_since(before_show));
}

void TestMainWindow::a_move_is_saved_250_ms_later_unless_hidden() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    OrvaneWidget w(test_options(path));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!read_json(path)["window_x"].is_null());
    // Every move schedules its own save; a window manager (Wine's among them) may move a new
    // window more than once while it shows it, so those saves are let pass first.
    QTest::qWait(400);

    w.move(123, 45);
    QTest::qWait(120);
    QVERIFY(read_json(path)["window_x"] != Json(123));
    QTRY_COMPARE(read_json(path)["window_x"], Json(123));
    QCOMPARE(read_json(path)["window_y"], Json(45));

    // Hidden before its timer fires: that save is skipped.
    w.move(321, 54);
    w.hide();
    QTest::qWait(400);
    QCOMPARE(read_json(path)["window_x"], Json(123));
}

void TestMainWindow::close_saves_the_position_at_once() {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("cfg.json"));
    OrvaneWidget w(test_options(path));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.move(77, 88);
    QVERIFY(w.close());
    const Json cfg = read_json(path);
    QCOMPARE(cfg["window_x"], Json(77));
    QCOMPARE(cfg["window_y"], Json(88));
    if (const auto* tray = w.findChild<QSystemTrayIcon*>())
        QVERIFY(!tray->isVisible());
}

void TestMainWindow::hiding_keeps_the_timer_running() {
    TempFolder dir;
    OrvaneWidget w(test_options(dir.file(QStringLiteral("cfg.json"))));
    w.show();
    w.hide_to_tray();
    QVERIFY(!w.isVisible());
    QVERIFY(refresh_timer(w)->isActive());
    w.toggle_show_hide();
    QVERIFY(w.isVisible());
    w.toggle_show_hide();
    QVERIFY(!w.isVisible());
}

void TestMainWindow::refresh_interval_comes_from_the_file() {
    TempFolder dir;
    const QString path = write_config(dir, Json{{"refresh_minutes", 90}});
    OrvaneWidget w(test_options(path));
    QVERIFY(refresh_timer(w)->isActive());
    QCOMPARE(refresh_timer(w)->interval(), 60 * 60 * 1000);
    // A text that holds a whole number counts as that number.
    OrvaneWidget text(test_options(write_config(dir, Json{{"refresh_minutes", "2"}})));
    QCOMPARE(refresh_timer(text)->interval(), 2 * 60 * 1000);
}

void TestMainWindow::longest_rows_fit_beside_their_keys() {
    TempFolder dir;
    OrvaneWidget w(test_options(dir.file(QStringLiteral("cfg.json"))));
    // Measured in Calibri's metrics: Calibri itself on Windows, elsewhere Carlito, its metric
    // twin (under Wine through the test prefix's font replacement, which keeps Calibri's name).
    const QString family = QFontInfo(value_of(w, "r_moon")->font()).family();
    QVERIFY2(family == QLatin1String("Calibri") || family == QLatin1String("Carlito"),
             qPrintable(family));
    // Let the start-up location step end first, so its texts do not replace these.
    QTRY_VERIFY(TestAccess::worker(w) && TestAccess::worker(w)->isFinished());
    QCoreApplication::processEvents();
    row(w, "r_time")->set_value(QStringLiteral("2024-06-21T12:45 (Europe/Berlin) [WinRT]"));
    row(w, "r_loc")->set_value(QStringLiteral("-34.603722, -58.381592"));
    row(w, "r_sky")->set_value(QStringLiteral("Thunderstorm + hail | Temp -10.4°F | Cloud 100%"));
    row(w, "r_dew")->set_value(QStringLiteral("Dew -12.5°C | RH 100% | Spread 10.5°C | EXTREME"));
    row(w, "r_pres")->set_value(QStringLiteral("1013.2 hPa ↑ (+1.9/3h) | Sfc 1001.3 hPa"));
    row(w, "r_wind")->set_value(QStringLiteral("112 km/h @ 250°"));
    row(w, "r_sun")->set_value(QStringLiteral("Rise 04:43 | Set 21:32"));
    row(w, "r_moon")
        ->set_value(QStringLiteral("Waning Gibbous | 78% | 19.4d | Rise 21:56 | Set 03:20"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.width(), 480);
    for (const char* name : {"r_loc", "r_sky", "r_dew", "r_pres", "r_wind", "r_sun", "r_moon"}) {
        const KeyValueRow* r = row(w, name);
        const ValueLabel* v = r->value_label();
        QVERIFY2(v->geometry().left() > r->key_label()->geometry().right(),
                 qPrintable(v->full_text()));
        QVERIFY2(v->sizeHint().width() <= v->width(), qPrintable(v->full_text()));
    }
}

void TestMainWindow::absurd_values_never_widen_the_window_data() {
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<int>("cut_row"); // 0 TIME ... 7 MOON, the row that must be cut
    QTest::newRow("the largest wind speed a double holds, 309 digits")
        << QByteArray("2024-06-01T14:00") << QByteArray("Europe/Berlin") << QByteArray("1.7e308")
        << 5;
    QTest::newRow("the most negative temperature a double holds")
        << QByteArray("2024-06-01T14:00") << QByteArray("Europe/Berlin")
        << QByteArray("-1.7976931348623157e308") << 2;
    QTest::newRow("a zone name of four megabytes")
        << QByteArray("2024-06-01T14:00") << QByteArray(4 * 1024 * 1024, 'Z') << QByteArray("12")
        << 0;
    QTest::newRow("a time text of thousands of lines")
        << QByteArray("2024-06-01T14:00").append(QByteArray("\\n").repeated(5000))
        << QByteArray("Europe/Berlin") << QByteArray("12") << 0;
}

void TestMainWindow::absurd_values_never_widen_the_window() {
    QFETCH(QByteArray, time);
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, number);
    QFETCH(int, cut_row);
    HttpsServer server;
    const QByteArray answer = R"({"timezone": ")" + zone + R"(", "current": {"time": ")" + time +
                              R"(", "temperature_2m": )" + number +
                              R"(, "dew_point_2m": 1, "pressure_msl": )" + number +
                              R"(, "surface_pressure": )" + number + R"(, "wind_speed_10m": )" +
                              number + R"(, "weather_code": 99}})";
    server.answer("/v1/forecast", 200, answer.toStdString());
    TempFolder dir;
    WidgetOptions o = test_options(
        write_config(dir, {{"auto_location", false}, {"latitude", "52.5"}, {"longitude", "13.4"}}));
    o.services.forecast_base = server.base_url();
    o.services.ca_file = HttpsServer::ca_file();
    OrvaneWidget w(o);
    const ValueLabel* cut = value_of(w, ROW_NAMES[cut_row]);
    QVERIFY2(cut->full_text().size() > 300, qPrintable(cut->full_text().left(200)));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Once at start and once more while the window is shown.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            w.refresh();
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 480);
        QVERIFY(w.minimumSizeHint().width() <= 480);
        for (const char* name : ROW_NAMES) {
            const KeyValueRow* r = row(w, name);
            const QLabel* k = r->key_label();
            const QRect v = r->value_label()->geometry();
            QVERIFY2(v.left() > k->geometry().right(), qPrintable(k->text()));
            QVERIFY2(r->geometry().right() < w.width(), qPrintable(k->text()));
            QVERIFY2(v.right() <= r->width(), qPrintable(k->text()));
        }
        // The row shows what fits, ends in an ellipsis and holds the whole text in its tooltip.
        QVERIFY2(cut->text().endsWith(QChar(0x2026)), qPrintable(cut->text()));
        QVERIFY(!cut->text().contains(QLatin1Char('\n')));
        verify_bounded_tooltip(cut->toolTip(), cut->full_text());
        if (QTest::currentTestFailed())
            return;
    }
    if (cut_row == 5) // the whole number, all 309 digits of it, before its unit
        QCOMPARE(value_text(w, "r_wind").indexOf(QStringLiteral(" km/h")), 309);
}

void TestMainWindow::a_huge_value_shows_a_small_tooltip_on_the_screen_data() {
    constexpr int mebibytes4 = 4 * 1024 * 1024;
    QTest::addColumn<QString>("text");
    QTest::newRow("a line of four mebibytes of words")
        << QStringLiteral("Thunderstorm with hail ").repeated(mebibytes4 / 23);
    QTest::newRow("one word of four mebibytes") << QString(mebibytes4, QLatin1Char('Z'));
    QTest::newRow("markup, shown as the characters it is")
        << QStringLiteral("<b>bold</b> & <i>\"x\"").repeated(mebibytes4 / 20);
    // The character bound falls at an odd place: inside a pair of surrogates, between a letter
    // and its accent, between a flag's two regional indicators.
    QTest::newRow("one word of crescent moons, the bound falling inside a pair of surrogates")
        << QStringLiteral("\U0001F319").repeated(mebibytes4 / 2);
    QTest::newRow("letters with an accent each, the bound falling between a letter and its accent")
        << QStringLiteral("a\u0301").repeated(mebibytes4 / 2);
    QTest::newRow("flags, the bound falling between a flag's two regional indicators")
        << QStringLiteral("\U0001F1E9\U0001F1EA").repeated(mebibytes4 / 4);
    // A family of sixty joined into one character is wider than a line in any font, so a line
    // has to hold it whole, and only the whole of it can give way to an ellipsis.
    QTest::newRow("families of sixty, one character each and wider than a line, never broken")
        << family_of(60).repeated(mebibytes4 / 180);
    QTest::newRow("more lines than a tooltip holds, the last a family of sixty giving way whole")
        << QStringLiteral("x\n").repeated(MAX_TOOLTIP_LINES - 1) + family_of(60) +
               QStringLiteral(" x").repeated(mebibytes4 / 2);
    QTest::newRow("thousands of short lines and control characters")
        << QStringLiteral("a\tb\r\n\x1b[0m\n").repeated(mebibytes4 / 10);
}

void TestMainWindow::a_huge_value_shows_a_small_tooltip_on_the_screen() {
    QFETCH(QString, text);
    TempFolder dir;
    OrvaneWidget w(test_options(write_config(dir, Json{{"window_x", 40}, {"window_y", 40}})));
    // Let the start-up location step end first, so its texts do not replace this one.
    QTRY_VERIFY(TestAccess::worker(w) && TestAccess::worker(w)->isFinished());
    QCoreApplication::processEvents();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ValueLabel* v = value_of(w, "r_sky");
    v->set_full_text(text);
    QCoreApplication::processEvents();
    verify_bounded_tooltip(v->toolTip(), text);
    if (QTest::currentTestFailed())
        return;

    // Another program has the focus, as it has while a user hovers the widget on the desktop.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.setGeometry(40, 440, 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w.isActiveWindow());
    const QPoint at = v->mapToGlobal(v->rect().center());
    const QImage before = screen_image();

    // The check sees a tooltip drawn as the system draws one unthemed, light grey on white, about
    // where the tooltip comes, and finds it light and not in the theme.
    QLabel unthemed(v->toolTip(), nullptr, Qt::ToolTip);
    unthemed.setStyleSheet(QStringLiteral("QLabel { color: #a6a6a6; background: #ffffff; "
                                          "border: 1px solid #a6a6a6; padding: 2px 4px; }"));
    unthemed.move(at + QPoint(2, 16));
    unthemed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&unthemed));
    const TipLook light = wait_for_themed_look(unthemed.geometry(), 500);
    QVERIFY2(!light.themed() && light.inside_light * 2 >= light.inside,
             qPrintable(light.describe()));
    unthemed.hide();

    // The pointer comes to rest on the value, no button pressed; it starts away from the value so
    // that coming onto it is a move.
    QCursor::setPos(other.geometry().center());
    QCoreApplication::processEvents();
    QCursor::setPos(at);
    QTRY_VERIFY2_WITH_TIMEOUT(shown_tooltip_window(),
                              "no tooltip shows while another window is active", 5000);
    QVERIFY(!w.isActiveWindow());
    QCOMPARE(QToolTip::text(), v->toolTip());
    QWidget* tip = shown_tooltip_window();
    const auto* label = qobject_cast<QLabel*>(tip);
    QVERIFY(label);
    QVERIFY2(label->text().size() <= 8 * MAX_TOOLTIP_CHARACTERS,
             qPrintable(label->text().left(200)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen.contains(tip->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(tip->x())
                                                                   .arg(tip->y())
                                                                   .arg(tip->width())
                                                                   .arg(tip->height())));
    QVERIFY(tip->height() <= 2000);

    // In the rows' font, and broken into lines measured in it: each fits (or is one character
    // that fits no line), and where the text itself has no line breaks, none could have taken
    // the next line's first word. The test screens are wider than MAX_TOOLTIP_WIDTH.
    QCOMPARE(label->font().toString(), v->font().toString());
    const QFontMetrics drawn(label->font());
    const auto px = [&](const QString& line) {
        return QStringLiteral("%1 px: %2").arg(drawn.horizontalAdvance(line)).arg(line);
    };
    const QStringList lines = plain_text(label->text()).split(QLatin1Char('\n'));
    const QString start = text.left(MAX_TOOLTIP_CHARACTERS);
    const bool own_lines = start.contains(QLatin1Char('\n')) || start.contains(QLatin1Char('\r'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(drawn.horizontalAdvance(lines[i]) <= MAX_TOOLTIP_WIDTH || one_character(lines[i]),
                 qPrintable(px(lines[i])));
        if (own_lines || i + 1 == lines.size())
            continue;
        const QString longer =
            lines[i] + QLatin1Char(' ') + lines[i + 1].section(QLatin1Char(' '), 0, 0);
        QVERIFY2(drawn.horizontalAdvance(longer) > MAX_TOOLTIP_WIDTH, qPrintable(px(longer)));
    }

    // On the screen in the theme, where before the hover nothing of the kind showed.
    const TipLook look = wait_for_themed_look(tip->geometry(), 3000);
    QVERIFY2(look.themed(), qPrintable(look.describe()));
    const TipLook earlier = look_of(before.copy(tip->geometry()));
    QVERIFY2(!earlier.themed(), qPrintable(earlier.describe()));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
