// Where the start-up cover and the restored main window go, for the screen layouts users have.
#include "config_json.h"
#include "cover_geometry.h"
#include "window_position.h"

#include <QtTest>

using orvane::Json;
using Rects = std::vector<QRect>;

Q_DECLARE_METATYPE(Rects)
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
    QTest::addColumn<QByteArray>("x");
    QTest::addColumn<QByteArray>("y");
    QTest::addColumn<Rects>("areas");
    QTest::addColumn<std::optional<QPoint>>("position");
    const Rects one{{0, 0, 800, 600}};
    const std::optional<QPoint> none;
    QTest::newRow("a fraction and a text holding a number")
        << QByteArray("100.7") << QByteArray("\"200\"") << one << std::optional(QPoint(100, 200));
    QTest::newRow("null y: no restore") << QByteArray("100") << QByteArray("null") << one << none;
    QTest::newRow("a text with a fraction: no restore")
        << QByteArray("\"1.5\"") << QByteArray("10") << one << none;
    QTest::newRow("beyond the 32-bit range: no restore")
        << QByteArray("4294967296") << QByteArray("10") << one << none;
    QTest::newRow("a whole number beyond 64 bits: no restore")
        << QByteArray("123456789012345678901234567890") << QByteArray("10") << one << none;
    QTest::newRow("no screen: no restore")
        << QByteArray("10") << QByteArray("10") << Rects{} << none;
    QTest::newRow("corner in the work area though most of the window is off it")
        << QByteArray("795") << QByteArray("595") << one << std::optional(QPoint(795, 595));
    QTest::newRow("right of the work area")
        << QByteArray("800") << QByteArray("100") << one << std::optional(QPoint(309, 100));
    QTest::newRow("right of and above the work area")
        << QByteArray("900") << QByteArray("-300") << one << std::optional(QPoint(309, 10));
    // The second screen's work area ends above its task bar at y 1040: a corner in the task bar
    // belongs to no work area and goes to the primary screen, not to that screen.
    QTest::newRow("stored corner in a secondary screen's task bar")
        << QByteArray("2000") << QByteArray("1060")
        << Rects{{0, 0, 800, 600}, {1920, 0, 1920, 1040}} << std::optional(QPoint(309, 343));
    QTest::newRow("a work area too small for the window: the left and top bounds win")
        << QByteArray("5000") << QByteArray("5000") << Rects{{0, 0, 300, 200}}
        << std::optional(QPoint(10, 10));
}

void TestWindowGeometry::restore() {
    QFETCH(QByteArray, x);
    QFETCH(QByteArray, y);
    QFETCH(Rects, areas);
    QFETCH(std::optional<QPoint>, position);
    const QRect primary = areas.empty() ? QRect() : areas.front();
    QCOMPARE(orvane::restored_window_position(orvane::parse_config_json(x.toStdString()),
                                              orvane::parse_config_json(y.toStdString()), areas,
                                              primary, QSize(480, 246)),
             position);
}

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
