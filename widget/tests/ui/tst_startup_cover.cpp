// The start-up cover: a click-through, never-activated black window over every screen.
#include "platform_adapters.h"
#include "startup_cover.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestStartupCover : public QObject {
    Q_OBJECT
private slots:
    void cover_spans_the_screens_and_lets_clicks_through();
};

void TestStartupCover::cover_spans_the_screens_and_lets_clicks_through() {
    // The test expects the cover rectangle to equal the primary screen's geometry exactly, so it
    // holds only where that screen is the whole virtual desktop.
    const QRect g = ui::_get_virtual_cover_geometry();
    QCOMPARE(g, QGuiApplication::primaryScreen()->geometry());
    ui::StartupCover cover(g.x(), g.y(), g.width(), g.height());
    // The comparison is exact, so any extra or missing window flag fails the test, not just a
    // missing one.
    QCOMPARE(cover.windowFlags(),
             Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::Window);
    for (Qt::WidgetAttribute a : {Qt::WA_TransparentForMouseEvents, Qt::WA_ShowWithoutActivating,
                                  Qt::WA_NoSystemBackground, Qt::WA_StyledBackground})
        QVERIFY(cover.testAttribute(a));
    QCOMPARE(cover.styleSheet(), QStringLiteral("background-color: #000000;"));
    // Qt keeps opacity in 8 bits.
    QVERIFY(qAbs(cover.windowOpacity() - 0.96) < 1.0 / 255);
    QCOMPARE(cover.geometry(), g);
    // Constructing the cover must not show it; showing is left to the caller.
    QVERIFY(!cover.isVisible());
    cover.show();
    // Topmost is forced on the native handle only after show(), because the comparison below needs
    // a shown window whose showing took no focus.
    ui::_win_force_topmost(cover.winId());
    QVERIFY(cover.isVisible());
    // A cover that grabbed focus on showing would become the focus window here, which
    // WA_ShowWithoutActivating is meant to prevent.
    QVERIFY(QGuiApplication::focusWindow() != cover.windowHandle());
}

QTEST_MAIN(TestStartupCover)
#include "tst_startup_cover.moc"
