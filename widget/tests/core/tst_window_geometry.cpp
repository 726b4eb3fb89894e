// Where the start-up cover and the restored main window go, for the screen layouts users have.
#include "config_json.h"
#include "cover_geometry.h"
#include "qtest_json.h"
#include "window_position.h"

#include <QtTest>

using orvane::Json;
using Rects = std::vector<QRect>;

namespace {

Json stored(const char* text) {
    return orvane::parse_config_json(text);
}

} // namespace

Q_DECLARE_METATYPE(Rects)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void cover_data();
    void cover();
    void restore_data();
    void restore();
};

void TestWindowGeometry::cover_data() {
    QTest::addColumn<Rects>("screens");
    QTest::addColumn<QRect>("box");
    QTest::newRow("no screens") << Rects{} << QRect(0, 0, 800, 600);
    QTest::newRow("one full-HD screen keeps every pixel")
        << Rects{{0, 0, 1920, 1080}} << QRect(0, 0, 1920, 1080);
    QTest::newRow("a second screen to the right and higher")
        << Rects{{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}} << QRect(0, -200, 3200, 1280);
    QTest::newRow("a second screen to the left and lower")
        << Rects{{-1280, 200, 1280, 1024}, {0, 0, 1920, 1080}} << QRect(-1280, 0, 3200, 1224);
    QTest::newRow("two screens with the same rectangle")
        << Rects{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}} << QRect(0, 0, 1920, 1080);
}

void TestWindowGeometry::cover() {
    QFETCH(Rects, screens);
    QFETCH(QRect, box);
    QCOMPARE(orvane::virtual_cover_geometry(screens), box);
}

void TestWindowGeometry::restore_data() {
    // The stored values as the configuration file's reader gives them.
    QTest::addColumn<Json>("x");
    QTest::addColumn<Json>("y");
    QTest::addColumn<Rects>("areas");
    QTest::addColumn<std::optional<QPoint>>("position");
    const Rects one{{0, 0, 800, 600}};
    const std::optional<QPoint> none;
    QTest::newRow("a fraction and a text holding a number")
        << stored("100.7") << stored("\"200\"") << one << std::optional(QPoint(100, 200));
    QTest::newRow("null y: no restore") << stored("100") << stored("null") << one << none;
    QTest::newRow("a text with a fraction: no restore")
        << stored("\"1.5\"") << stored("10") << one << none;
    QTest::newRow("beyond the 32-bit range: no restore")
        << stored("4294967296") << stored("10") << one << none;
    QTest::newRow("a whole number beyond 64 bits: no restore")
        << stored("123456789012345678901234567890") << stored("10") << one << none;
    // The reader keeps the digits of such a number; a kept whole number counts as the number.
    QTest::newRow("a whole number kept as its digits counts as that number")
        << orvane::exact_number("300") << stored("-5") << one << std::optional(QPoint(300, 10));
    QTest::newRow("no screen: no restore") << stored("10") << stored("10") << Rects{} << none;
    QTest::newRow("corner in the work area though most of the window is off it")
        << stored("795") << stored("595") << one << std::optional(QPoint(795, 595));
    QTest::newRow("right of the work area")
        << stored("800") << stored("100") << one << std::optional(QPoint(309, 100));
    QTest::newRow("right of and above the work area")
        << stored("900") << stored("-300") << one << std::optional(QPoint(309, 10));
    // The second screen's work area ends above its task bar at y 1040: a corner in the task bar
    // belongs to no work area and goes to the primary screen, not to that screen.
    QTest::newRow("stored corner in a secondary screen's task bar")
        << stored("2000") << stored("1060") << Rects{{0, 0, 800, 600}, {1920, 0, 1920, 1040}}
        << std::optional(QPoint(309, 343));
    QTest::newRow("a work area too small for the window: the left and top bounds win")
        << stored("5000") << stored("5000") << Rects{{0, 0, 300, 200}}
        << std::optional(QPoint(10, 10));
}

void TestWindowGeometry::restore() {
    QFETCH(Json, x);
    QFETCH(Json, y);
    QFETCH(Rects, areas);
    QFETCH(std::optional<QPoint>, position);
    const QRect primary = areas.empty() ? QRect() : areas.front();
    QCOMPARE(orvane::restored_window_position(x, y, areas, primary, QSize(480, 246)), position);
}

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
