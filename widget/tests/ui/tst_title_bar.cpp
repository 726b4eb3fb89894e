// The theme's building blocks: the title bar's buttons, signals and dragging, the key-value row
// and the divider, with the application style sheet installed as at start-up.
#include "key_value_row.h"
#include "theme.h"
#include "title_bar.h"
#include "widget_test_access.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace ui;

namespace {

// sendEvent delivers the event synchronously to target itself, not to whichever child lies under
// local, so a press sent to the bar at a button's position reaches the bar and not the button.
void send_mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                Qt::MouseButtons held) {
    // The global position is derived from the widget's current screen position, so it is only
    // meaningful once the window is shown and placed; button is the button that changed and held
    // is the state after the change.
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A top-level window holding a bar, like the dialogs do.
struct BarWindow {
    // Declared before bar so it is constructed first; bar's initializer passes &window as parent,
    // and the window then owns and deletes the bar.
    QWidget window;
    TitleBar* bar;
    explicit BarWindow(bool min = true, bool close = true)
        : bar(new TitleBar(&window, QStringLiteral("WIDGET SETTINGS"), false, false, false, min,
                           close)) {
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(bar);
        window.resize(420, 80);
        window.move(100, 100);
        window.show();
        // Waiting for exposure makes geometry and mapToGlobal reflect the real on-screen window
        // before any event is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT
private slots:
    // Installed once, before any widget is made, so every test's widgets take their sizes and
    // colours from the night style sheet.
    void initTestCase() { qApp->setStyleSheet(NIGHT_QSS); }
    void buttons_follow_the_flags_data();
    void buttons_follow_the_flags();
    void style_sheet_fixes_button_sizes();
    void a_click_emits_its_signal_once_and_does_not_drag();
    void dragging_moves_the_window_by_the_pointer_displacement_data();
    void dragging_moves_the_window_by_the_pointer_displacement();
    void other_buttons_do_not_drag();
    void key_value_row_and_divider();
    void a_text_given_through_qlabel_is_fitted_at_the_next_resize();
};

// Close is always requested by the test body; only the minimise flag varies between the rows.
void TestTitleBar::buttons_follow_the_flags_data() {
    QTest::addColumn<bool>("min");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("settings dialog: minimise and close") << true << QStringList{"-", "x"};
    QTest::newRow("about dialog: close alone") << false << QStringList{"x"};
}

void TestTitleBar::buttons_follow_the_flags() {
    QFETCH(bool, min);
    QFETCH(QStringList, shown);
    BarWindow w(min, true);
    QStringList visible;
    // The -1 start means that, with no visible button, the edge check below fails rather than
    // passing by accident.
    int right_edge = -1;
    for (QPushButton* b : w.bar->findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            visible << b->text();
            right_edge = std::max(right_edge, b->geometry().right());
        }
    }
    // findChildren returns children in creation order, so the expected list also fixes the order,
    // minimise before close.
    QCOMPARE(visible, shown);
    // Hidden buttons take no room: the shown ones end at the bar's right edge.
    QCOMPARE(right_edge, w.bar->contentsRect().right());
}

void TestTitleBar::style_sheet_fixes_button_sizes() {
    QWidget window;
    auto* bar = new TitleBar(&window);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The style sheet's sizes are those of the content box, inside the 2-pixel border; no font
    // changes them.
    const QSize border(4, 4);
    for (QPushButton* b :
         {bar_button(bar, QStringLiteral("\u21BB")), bar_button(bar, QStringLiteral("\u2261")),
          bar_button(bar, QStringLiteral("-")), bar_button(bar, QStringLiteral("x"))})
        QCOMPARE(b->size(), QSize(34, 28) + border);
    QCOMPARE(bar_button(bar, QStringLiteral("i"))->size(), QSize(30, 30) + border);
    // A bar built with only a parent carries this default title.
    QCOMPARE(bar_title(bar)->text(), QStringLiteral("ORVANE WIDGET"));
}

void TestTitleBar::a_click_emits_its_signal_once_and_does_not_drag() {
    QWidget window;
    auto* bar = new TitleBar(&window);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.move(50, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each button is paired with a pointer to its signal, so one loop spies on every signal in
    // turn.
    const std::pair<QPushButton*, void (TitleBar::*)()> buttons[] = {
        {bar_button(bar, QStringLiteral("\u21BB")), &TitleBar::sig_refresh},
        {bar_button(bar, QStringLiteral("\u2261")), &TitleBar::sig_settings},
        {bar_button(bar, QStringLiteral("i")), &TitleBar::sig_about},
        {bar_button(bar, QStringLiteral("-")), &TitleBar::sig_min},
        {bar_button(bar, QStringLiteral("x")), &TitleBar::sig_close}};
    for (const auto& [button, signal] : buttons) {
        QSignalSpy spy(bar, signal);
        QTest::mouseClick(button, Qt::LeftButton);
        // Exactly one emission per click; a second emission from the same press and release fails
        // here.
        QCOMPARE(spy.count(), 1);
    }
    // The button's geometry is in bar coordinates, so its centre can be used directly as a
    // bar-local point.
    const QPoint on_button = bar_button(bar, QStringLiteral("\u21BB"))->geometry().center();
    send_mouse(bar, QEvent::MouseButtonPress, on_button, Qt::LeftButton, Qt::LeftButton);
    send_mouse(bar, QEvent::MouseMove, on_button + QPoint(40, 40), Qt::NoButton, Qt::LeftButton);
    // Pressing on a button's area and moving 40 pixels must leave the window where it was placed
    // at (50, 60).
    QCOMPARE(window.pos(), QPoint(50, 60));
}

void TestTitleBar::dragging_moves_the_window_by_the_pointer_displacement_data() {
    QTest::addColumn<bool>("on_title");
    QTest::newRow("pressed on the title text") << true;
    QTest::newRow("pressed on the empty part of the bar") << false;
}

void TestTitleBar::dragging_moves_the_window_by_the_pointer_displacement() {
    QFETCH(bool, on_title);
    BarWindow w;
    const QPoint start = w.window.pos();
    const QPoint press =
        on_title ? bar_title(w.bar)->geometry().center()
                 : QPoint(bar_title(w.bar)->geometry().right() + 30, w.bar->height() / 2);
    send_mouse(w.bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Global positions decide, so the displacement holds however the window moved meanwhile.
    QMouseEvent move(QEvent::MouseMove, QPointF(press),
                     QPointF(w.bar->mapToGlobal(press) + QPoint(37, -21)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.bar, &move);
    // With a start of (100, 100), for example, the window must end at (137, 79).
    QCOMPARE(w.window.pos(), start + QPoint(37, -21));
    // After the release, a move that still reports the left button held must not resume dragging
    // without a new press.
    send_mouse(w.bar, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    const QPoint after = w.window.pos();
    send_mouse(w.bar, QEvent::MouseMove, press + QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.window.pos(), after);
}

void TestTitleBar::other_buttons_do_not_drag() {
    BarWindow w;
    const QPoint start = w.window.pos();
    const QPoint press = bar_title(w.bar)->geometry().center();
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        send_mouse(w.bar, QEvent::MouseButtonPress, press, b, b);
        send_mouse(w.bar, QEvent::MouseMove, press + QPoint(30, 30), Qt::NoButton,
                   b | Qt::LeftButton);
        send_mouse(w.bar, QEvent::MouseButtonRelease, press, b, Qt::NoButton);
    }
    QCOMPARE(w.window.pos(), start);
}

void TestTitleBar::key_value_row_and_divider() {
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* row = new KeyValueRow(QStringLiteral("SKY"));
    QFrame* divider = make_divider();
    lay->addWidget(row);
    lay->addWidget(divider);
    window.resize(400, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The key column has a fixed width of 90 pixels whatever the key's text.
    QCOMPARE(row->key_label()->width(), 90);
    // An unset value shows an em dash placeholder.
    QCOMPARE(row->value_label()->full_text(), QStringLiteral("\u2014"));
    QCOMPARE(row->value_label()->textInteractionFlags(), Qt::TextSelectableByMouse);
    // Masking leaves only the selectable bit, which must be clear: keys cannot be selected, values
    // can.
    QCOMPARE(row->key_label()->textInteractionFlags() & Qt::TextSelectableByMouse,
             Qt::TextInteractionFlags());
    // The value label stretches to the row's right content edge.
    QCOMPARE(row->value_label()->geometry().right(), row->contentsRect().right());
    QCOMPARE(divider->height(), 1);
    QImage image = divider->grab().toImage();
    // The pixel in the middle of the divider's only row must be exactly RED_DARK.
    QCOMPARE(image.pixelColor(image.width() / 2, 0), QColor(QString::fromLatin1(RED_DARK)));
}

void TestTitleBar::a_text_given_through_qlabel_is_fitted_at_the_next_resize() {
    QWidget window;
    auto* row = new KeyValueRow(QStringLiteral("SKY"));
    (new QVBoxLayout(&window))->addWidget(row);
    window.resize(400, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    row->set_value(QStringLiteral("Clear"));
    // Called as any label's, the text is the row's whole text from then on.
    QLabel* label = row->value_label();
    // Twenty repeats of a 23-character phrase give 460 characters, far wider than the row at 380
    // pixels.
    const QString longer = QStringLiteral("Thunderstorm with hail ").repeated(20);
    // Calling QLabel::setText directly, after set_value, must still replace the row's full text.
    label->setText(longer);
    QCOMPARE(row->value_label()->full_text(), longer);
    window.resize(380, 60);
    // The elision happens after the resize is laid out, so the check polls until the text ends in
    // an ellipsis, printing the first 80 characters if it never does.
    QTRY_VERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text().left(80)));
    // Dropping the ellipsis must leave a prefix of the full text, so the text is cut on the right.
    QVERIFY(longer.startsWith(label->text().chopped(1)));
    QCOMPARE(row->value_label()->full_text(), longer);
    // An elided value carries a non-empty tooltip.
    QVERIFY(!label->toolTip().isEmpty());
    QVERIFY(label->geometry().right() <= row->contentsRect().right());
}

QTEST_MAIN(TestTitleBar)
#include "tst_title_bar.moc"
