// The tray icon, its popup and the autostart entry, on a real main window.
#include "constants.h"
#include "orvane_widget.h"
#include "popup_placement.h"
#include "qtest_json.h"
#include "temp_folder.h"
#include "tray_popup.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

using orvane::Json;
using namespace ui;

namespace {

// A main window on its own configuration file; nothing it does leaves the machine.
struct Fixture {
    // The file is written before the window is built, so the window reads this record at start.
    // Passing a shared log lets a test set the writer's answer before construction.
    explicit Fixture(const Json& stored,
                     const std::shared_ptr<AutostartLog>& log = std::make_shared<AutostartLog>())
        : log(log) {
        path = folder.file(QStringLiteral("config.json"));
        TempFolder::write(path, QByteArray::fromStdString(stored.dump(2)));
        widget = std::make_unique<OrvaneWidget>(test_options(path, log));
    }

    // Raw bytes, so a test can prove byte for byte that nothing was written.
    QByteArray file() const { return TempFolder::read(path); }
    Json stored() const { return Json::parse(file().toStdString()); }
    TrayPopup* popup() const { return TestAccess::popup(*widget); }
    // The first tray icon among the window's children, or null if there is none.
    QSystemTrayIcon* tray() const { return widget->findChild<QSystemTrayIcon*>(); }
    QCheckBox* autostart_box() const {
        return popup()->findChild<QCheckBox*>(QStringLiteral("chk_autostart"));
    }
    QPushButton* popup_button(const char* name) const {
        return popup()->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order, so the window goes first and the folder holding its
    // file goes last.
    TempFolder folder;
    QString path;
    std::shared_ptr<AutostartLog> log;
    std::unique_ptr<OrvaneWidget> widget;
};

// A configuration that needs no location lookup.
Json located(Json extra = Json::object()) {
    // Fixed coordinates with automatic location off. Each key in extra is added or overwrites one
    // of these, e.g. located({{"autostart", true}}) adds the autostart key.
    Json cfg = {{"auto_location", false}, {"latitude", "52.52"}, {"longitude", "13.40"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        cfg[it.key()] = it.value();
    return cfg;
}

// The running executable's absolute path with native separators, in double quotes. This is the
// command the window is expected to hand the autostart writer, so a path with blanks stays one
// argument.
std::string own_command() {
    return '"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString() +
           '"';
}

} // namespace

class TestTray : public QObject {
    Q_OBJECT
private slots:
    void tray_icon_is_shown_without_a_menu();
    void activation_data();
    void activation();
    void showing_the_popup_writes_nothing();
    void popup_opens_beside_the_pointer();
    void buttons_emit_once_and_hide_after_their_slot_data();
    void buttons_emit_once_and_hide_after_their_slot();
    void losing_focus_hides_the_popup();
    void toggling_twice_writes_and_deletes_the_entry();
    void autostart_setting_at_start_data();
    void autostart_setting_at_start();
    void autostart_errors_data();
    void autostart_errors();
    void recorded_command_is_the_quoted_executable();
    void autostart_command_from_a_folder_with_blanks();
    // Last: it asks the application to quit.
    void quit_button_hides_tray_icon_and_popup();
};

// The tray icon is owned by the window, visible, titled with the app name and has no context menu.
// The popup exists but starts hidden.
void TestTray::tray_icon_is_shown_without_a_menu() {
    Fixture f(located());
    QSystemTrayIcon* tray = f.tray();
    QVERIFY(tray);
    QCOMPARE(tray->parent(), f.widget.get());
    QVERIFY(tray->isVisible());
    QCOMPARE(tray->toolTip(), QString::fromUtf8(orvane::APP_NAME));
    QCOMPARE(tray->contextMenu(), nullptr);
    // No icon file beside the test program: the icon is left empty, the tray icon still there.
    QCOMPARE(tray->icon().isNull(), resource_icon_path().isEmpty());
    QVERIFY(f.popup());
    QVERIFY(!f.popup()->isVisible());
}

void TestTray::activation_data() {
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("window_visible_before");
    QTest::addColumn<bool>("window_visible_after");
    QTest::addColumn<bool>("popup_shown");
    // Trigger toggles the main window, Context only shows the popup, and every other reason is
    // ignored.
    QTest::newRow("a left click hides the visible main window")
        << QSystemTrayIcon::Trigger << true << false << false;
    QTest::newRow("a left click shows the hidden main window")
        << QSystemTrayIcon::Trigger << false << true << false;
    QTest::newRow("a right click opens the popup and leaves the window alone")
        << QSystemTrayIcon::Context << true << true << true;
    QTest::newRow("a double click does nothing")
        << QSystemTrayIcon::DoubleClick << true << true << false;
    QTest::newRow("a middle click does nothing")
        << QSystemTrayIcon::MiddleClick << false << false << false;
    QTest::newRow("an unknown activation does nothing")
        << QSystemTrayIcon::Unknown << true << true << false;
}

void TestTray::activation() {
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, window_visible_before);
    QFETCH(bool, window_visible_after);
    QFETCH(bool, popup_shown);
    Fixture f(located());
    f.widget->setVisible(window_visible_before);
    // Emitting the tray's own signal runs the same connected slot a real click would.
    emit f.tray()->activated(reason);
    QCOMPARE(f.widget->isVisible(), window_visible_after);
    QCOMPARE(f.popup()->isVisible(), popup_shown);
}

void TestTray::showing_the_popup_writes_nothing() {
    Fixture f(located({{"autostart", true}}));
    const QByteArray bytes = f.file();
    // A snapshot of the writer's calls so far, including the one made while the window was built.
    const auto calls = f.log->calls;
    // Setting the box from the record must not look like a user toggle.
    QSignalSpy toggles(f.popup(), &TrayPopup::action_toggle_autostart);

    f.widget->show_tray_popup();
    QVERIFY(f.popup()->isVisible());
    QVERIFY(f.autostart_box()->isChecked());

    // The next showing follows the record, again without a write.
    TestAccess::cfg(*f.widget)["autostart"] = Json::array();
    f.widget->show_tray_popup();
    // An empty array counts as off.
    QVERIFY(!f.autostart_box()->isChecked());

    QCOMPARE(toggles.count(), 0);
    QCOMPARE(f.file(), bytes);
    QCOMPARE(f.log->calls, calls);
}

void TestTray::popup_opens_beside_the_pointer() {
    // The dx text with blanks around it reads as 100, and dy 30.9 is cut to 30.
    Fixture f(located({{"tray_popup_dx", " 100 "}, {"tray_popup_dy", 30.9}}));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pointer(work.center());
    QCursor::setPos(pointer);
    f.widget->show_tray_popup();
    TrayPopup* popup = f.popup();
    // The popup is sized to its hint before it is placed, so its height is known.
    QCOMPARE(popup->size(), popup->sizeHint());
    // The bottom edge sits 30 above the pointer. E.g. a pointer at (960, 500) and a height of 200
    // give (860, 270).
    QCOMPARE(popup->pos(), QPoint(pointer.x() - 100, pointer.y() - 30 - popup->height()));

    // Opened again by the bottom-right corner: placed anew and kept inside the work area.
    QCursor::setPos(work.bottomRight());
    f.widget->show_tray_popup();
    QVERIFY(popup->isVisible());
    // Only x is clamped, to 6 px inside the work area's right edge. y still follows the pointer,
    // which is on the bottom edge, so the popup stays inside.
    QCOMPARE(popup->pos(),
             QPoint(work.right() - popup->width() - 6, work.bottom() - 30 - popup->height()));

    // An offset that makes no whole number falls back to its default.
    TestAccess::cfg(*f.widget)["tray_popup_dx"] = "wide";
    QCursor::setPos(pointer);
    f.widget->show_tray_popup();
    // Only dx is checked here, and dy keeps its earlier 30.9.
    QCOMPARE(popup->x(), pointer.x() - int(orvane::DEFAULT_TRAY_POPUP_DX));
}

void TestTray::buttons_emit_once_and_hide_after_their_slot_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Show/Hide shows the hidden main window") << QStringLiteral("Show/Hide");
    // The Settings button runs a modal dialog, which the timer below closes.
    QTest::newRow("Settings: the popup stays while the dialog runs") << QStringLiteral("Settings");
}

void TestTray::buttons_emit_once_and_hide_after_their_slot() {
    QFETCH(QString, button);
    Fixture f(located());
    TrayPopup* popup = f.popup();
    const bool settings = button == QStringLiteral("Settings");
    QPushButton* btn = f.popup_button(settings ? "btn_settings" : "btn_show");
    QCOMPARE(btn->text(), button);

    // Connected after the main window's own slot, so it runs once that slot has returned and
    // before the popup's handler goes on.
    int emitted = 0;
    bool visible_after_slot = false;
    const auto observe = [&] {
        ++emitted;
        visible_after_slot = popup->isVisible();
    };
    if (settings)
        connect(popup, &TrayPopup::action_settings, this, observe);
    else
        connect(popup, &TrayPopup::action_toggle_show, this, observe);

    // Closes the modal settings dialog from inside its own event loop.
    bool dialog_ran = false;
    bool visible_during_dialog = false;
    QTimer closer;
    // A zero interval fires on every pass of whichever event loop runs, the dialog's own included.
    // Without it the click below would never return.
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        // Acts only while a modal dialog is up, so in the Show/Hide case the timer does nothing.
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog_ran = true;
            visible_during_dialog = popup->isVisible();
            dlg->reject();
        }
    });
    closer.start();

    // Hidden first, so Show/Hide has a window to show and Settings can be shown to leave it
    // hidden.
    f.widget->hide();
    f.widget->show_tray_popup();
    // The click returns only after the whole handler chain, dialog included, has finished.
    QTest::mouseClick(btn, Qt::LeftButton);

    QCOMPARE(emitted, 1);
    // Still visible when the window's slot was done, so the popup hides only afterwards.
    QVERIFY(visible_after_slot);
    QVERIFY(!popup->isVisible());
    if (settings) {
        QVERIFY(dialog_ran);
        QVERIFY(visible_during_dialog);
        // Settings does not bring the hidden main window back.
        QVERIFY(!f.widget->isVisible());
    } else {
        QVERIFY(f.widget->isVisible());
    }
}

void TestTray::losing_focus_hides_the_popup() {
    Fixture f(located());
    f.widget->show_tray_popup();
    // Sent synchronously, so the popup has reacted by the time sendEvent returns.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.popup(), &out);
    QVERIFY(!f.popup()->isVisible());
}

void TestTray::toggling_twice_writes_and_deletes_the_entry() {
    Fixture f(located({{"autostart", false}}));
    TrayPopup* popup = f.popup();
    QSignalSpy toggles(popup, &TrayPopup::action_toggle_autostart);
    // Drops the call made at construction, so the expected list holds only the two clicks.
    f.log->calls.clear();
    f.widget->show_tray_popup();
    QCheckBox* box = f.autostart_box();
    const QPoint indicator(6, box->height() / 2);

    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(toggles.count(), 1);
    // The signal's argument is the box's new state.
    QCOMPARE(toggles.at(0).at(0).toBool(), true);
    QVERIFY(popup->isVisible());
    // The record is written at once, while the popup stays open.
    QCOMPARE(f.stored()["autostart"], Json(true));
    const QByteArray after_first = f.file();

    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(toggles.count(), 2);
    QCOMPARE(toggles.at(1).at(0).toBool(), false);
    QVERIFY(popup->isVisible());
    QCOMPARE(f.stored()["autostart"], Json(false));
    QVERIFY(f.file() != after_first);

    // Each toggle asks the writer once, in click order, with the app name and the quoted
    // executable.
    const std::vector<AutostartCall> expected{{true, orvane::APP_NAME, own_command()},
                                              {false, orvane::APP_NAME, own_command()}};
    QCOMPARE(f.log->calls, expected);
}

void TestTray::autostart_setting_at_start_data() {
    QTest::addColumn<bool>("has_key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("enabled");
    // With the key missing the setting counts as off. A JSON string counts as on even when it
    // reads false, and null counts as off.
    QTest::newRow("no autostart key: the entry is deleted") << false << QByteArray() << false;
    QTest::newRow("a text that reads false still writes the entry")
        << true << QByteArray("\"false\"") << true;
    QTest::newRow("null deletes the entry") << true << QByteArray("null") << false;
    QTest::newRow("a number other than zero writes the entry") << true << QByteArray("2") << true;
}

void TestTray::autostart_setting_at_start() {
    QFETCH(bool, has_key);
    QFETCH(QByteArray, stored);
    QFETCH(bool, enabled);
    Json cfg = located();
    // The stored text is parsed as JSON, so "\"false\"" is a string and 2 is a number.
    if (has_key)
        cfg["autostart"] = Json::parse(stored.toStdString());
    Fixture f(cfg);
    // Building the window asks the writer exactly once.
    QCOMPARE(f.log->calls.size(), std::size_t(1));
    QCOMPARE(f.log->calls.front().enabled, enabled);
    QCOMPARE(f.log->calls.front().app_name, std::string(orvane::APP_NAME));
    // The setting is read, never rewritten.
    QCOMPARE(f.stored().contains("autostart"), has_key);
}

void TestTray::autostart_errors_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    const QString hundred = QStringLiteral("0123456789").repeated(10);
    // A failed write shows "Autostart error: " and at most the first 70 characters of the message.
    QTest::newRow("an error of 100 characters is cut to 70")
        << hundred << QStringLiteral("Autostart error: ") + hundred.left(70);
    QTest::newRow("an error of 20 characters shows whole")
        << hundred.left(20) << QStringLiteral("Autostart error: ") + hundred.left(20);
    // Cut by characters, never inside one (each of these is two UTF-16 units, four bytes).
    const QString moons = QString::fromUtf8("\xF0\x9F\x8C\x99").repeated(80);
    // 80 moons are 160 UTF-16 units. The cut keeps 70 characters, which are 140 units, so a
    // surrogate pair is never split.
    QTest::newRow("characters outside the basic plane count once")
        << moons << QStringLiteral("Autostart error: ") + moons.left(140);
}

void TestTray::autostart_errors() {
    QFETCH(QString, error);
    QFETCH(QString, shown);
    auto log = std::make_shared<AutostartLog>();
    // Every call to the writer from here fails with the given message.
    log->ok = false;
    log->error = error.toStdString();
    Fixture f(located({{"autostart", false}}), log);

    // A toggle from the popup is the path after which the text stays in TIME.
    f.widget->show_tray_popup();
    // click() toggles the box from off to on, which goes through the popup's toggle signal.
    f.autostart_box()->click();
    QCOMPARE(value_text(*f.widget, "r_time"), shown);
    // Nothing is rolled back.
    QCOMPARE(f.stored()["autostart"], Json(true));
    QVERIFY(f.autostart_box()->isChecked());

    // A later success shows nothing and leaves the earlier text.
    log->ok = true;
    log->error.clear();
    // A successful write clears nothing, so the error text stays.
    TestAccess::apply_autostart_setting(*f.widget);
    QCOMPARE(value_text(*f.widget, "r_time"), shown);
}

// Run again by the next test from a folder with blanks, where it checks the path it was given.
void TestTray::recorded_command_is_the_quoted_executable() {
    Fixture f(located({{"autostart", true}}));
    QCOMPARE(f.log->calls.size(), std::size_t(1));
    const std::string cmd = f.log->calls.front().target_cmd;
    QCOMPARE(cmd, own_command());
    // Empty in a normal run, so then only the quoted own path is checked. The parent test sets it
    // to the copy's path.
    const QByteArray expected = qgetenv("ORVANE_EXPECTED_EXECUTABLE");
    if (!expected.isEmpty())
        QCOMPARE(QString::fromStdString(cmd), QStringLiteral("\"%1\"").arg(expected));
}

void TestTray::autostart_command_from_a_folder_with_blanks() {
    TempFolder tmp;
    // Both the folder name and the file name contain blanks, so quoting the command matters.
    const QString folder = tmp.file(QStringLiteral("Orvane Widget 1.1"));
    QVERIFY(QDir().mkpath(folder));
    const QString copy = QDir(folder).filePath(QStringLiteral("the widget"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // Makes the copy readable and executable by its owner so it can be started.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_EXPECTED_EXECUTABLE"), QDir::toNativeSeparators(copy));
    // The child needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // QtTest runs only the test function named on the command line.
    child.start(copy, {QStringLiteral("recorded_command_is_the_quoted_executable")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    // Exit code 0 means every check in the child passed.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
    // Also proves the named function really ran and passed, not only that the child exited
    // cleanly.
    QVERIFY2(out.contains("PASS   : TestTray::recorded_command_is_the_quoted_executable()"),
             out.constData());
}

void TestTray::quit_button_hides_tray_icon_and_popup() {
    Fixture f(located());
    int emitted = 0;
    bool tray_hidden_in_slot = false;
    bool popup_visible_in_slot = false;
    // Connected after the window's own slot, so it sees the state that slot leaves: tray icon
    // hidden, popup still shown.
    connect(f.popup(), &TrayPopup::action_quit, this, [&] {
        ++emitted;
        tray_hidden_in_slot = !f.tray()->isVisible();
        popup_visible_in_slot = f.popup()->isVisible();
    });
    f.widget->show_tray_popup();
    QTest::mouseClick(f.popup_button("btn_quit"), Qt::LeftButton);
    QCOMPARE(emitted, 1);
    QVERIFY(tray_hidden_in_slot);
    QVERIFY(popup_visible_in_slot);
    // The popup hides only after the quit signal's slots return.
    QVERIFY(!f.popup()->isVisible());
}

// Creates the QApplication and runs the slots in declaration order. Command-line arguments can
// narrow the run to one function, which the blank-folder test uses.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
