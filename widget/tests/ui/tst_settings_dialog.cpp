// The settings dialog: what it shows for a stored record, its unit boxes, and what a Save or a
// dismissal does to a real main window with its file, timer and autostart entry.
#include "config_json.h"
#include "orvane_widget.h"
#include "settings_dialog.h"
#include "temp_folder.h"
#include "theme.h"
#include "title_bar.h"
#include "widget_test_access.h"
#include "widget_test_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

using orvane::Json;
using namespace ui;

// Compares JSON values through their text so a failure shows both.
#define COMPARE_JSON(actual, expected)                                                             \
    QCOMPARE(QString::fromStdString(Json(actual).dump()),                                          \
             QString::fromStdString(Json(expected).dump()))

namespace {

// Runs action on the modal dialog of type D as soon as its modal run has begun. Should the
// action leave it open (a failed check), the dialog is rejected later so the test cannot hang.
template <class D> void when_modal(std::function<void(D*)> action) {
    // The retry function sits in a shared pointer so each queued retry can call it again.
    auto attempt = std::make_shared<std::function<void(int)>>();
    // The function holds itself only weakly: the pending timer's copy keeps it alive, and a
    // strong self-reference would never be freed.
    *attempt = [action, self = std::weak_ptr<std::function<void(int)>>(attempt)](int left) {
        // activeModalWidget is this dialog only once its modal run has begun. Before that, or
        // while a widget of another type is modal, the cast gives null.
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg) {
            // Tries again every 10 ms while retries remain. Starting from 300, that is about three
            // seconds, after which it stops without running the action.
            if (const auto again = self.lock(); again && left > 0)
                QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            return;
        }
        // QPointer becomes null if the dialog is deleted, so the later timer never touches a freed
        // dialog.
        QPointer<D> guard(dlg);
        action(dlg);
        // Three seconds after the action, a dialog still showing is rejected. Its exec then
        // returns and the test can finish.
        QTimer::singleShot(3000, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
    };
    // The zero-delay timer fires at the next event loop pass, normally the dialog's own modal loop
    // once the caller has opened it.
    QTimer::singleShot(0, [attempt] { (*attempt)(300); });
}

// Returns the first push button in the dialog's tree whose text matches exactly, or null.
QPushButton* button(QWidget* dlg, const QString& text) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void click(QWidget* w) {
    // On null, QVERIFY records the failure and returns from click only, so no click is sent.
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// The dialog's fields, found by their names.
struct Fields {
    // qFatal ends the whole run, because the Fields constructor has no way to report a test
    // failure. A renamed field stops every test that builds Fields.
    template <class T> static T* find(const QWidget* dlg, const char* name) {
        T* field = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!field)
            qFatal("the dialog has no field named %s", name);
        return field;
    }
    // All ten fields are looked up when the struct is made, so each must exist even when a test
    // uses one.
    explicit Fields(const QWidget* dlg)
        : lat(find<QLineEdit>(dlg, "lat"))
        , lon(find<QLineEdit>(dlg, "lon"))
        , auto_loc(find<QCheckBox>(dlg, "auto_loc"))
        , ip_fallback(find<QCheckBox>(dlg, "ip_fallback"))
        , refresh(find<QSpinBox>(dlg, "refresh"))
        , units_metric(find<QCheckBox>(dlg, "units_metric"))
        , units_imperial(find<QCheckBox>(dlg, "units_imperial"))
        , options_hdr(find<QLabel>(dlg, "options_hdr"))
        , always_on_top(find<QCheckBox>(dlg, "always_on_top"))
        , autostart(find<QCheckBox>(dlg, "autostart")) {}

    QLineEdit* lat;
    QLineEdit* lon;
    QCheckBox* auto_loc;
    QCheckBox* ip_fallback;
    QSpinBox* refresh;
    QCheckBox* units_metric;
    QCheckBox* units_imperial;
    QLabel* options_hdr;
    QCheckBox* always_on_top;
    QCheckBox* autostart;
};

// One main window on a file in its own folder, with recorded system calls.
struct Harness {
    TempFolder folder;
    // Declared after folder, so folder is initialised first and can supply the path.
    QString path = folder.file(QStringLiteral("config.json"));
    std::shared_ptr<AutostartLog> log = std::make_shared<AutostartLog>();
    // Counts geolocate calls. It is atomic and shared by pointer so the stub's copy and the test
    // read one counter.
    std::shared_ptr<std::atomic<int>> geolocate_calls = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<OrvaneWidget> w;

    explicit Harness(const QByteArray& file, bool autostart_fails = false) {
        TempFolder::write(path, file);
        // With autostart_fails, the recording log is told to report failure with this error text.
        if (autostart_fails) {
            log->ok = false;
            log->error = "Access is denied.";
        }
        WidgetOptions o = test_options(path, log);
        auto calls = geolocate_calls;
        // The stub never locates. Each call is counted and returns a result carrying only an
        // error.
        o.geolocate = [calls] {
            ++*calls;
            platform::GeoResult r;
            r.error = "Access is denied.";
            return r;
        };
        // The widget is made last, once the file and the stubs it reads at construction are in
        // place.
        w = std::make_unique<OrvaneWidget>(o);
    }
};

// Automatic location and IP fallback are off and both coordinates are set. It also has a 5-minute
// interval, stay-on-top on and autostart off. my_note is a key the dialog has no field for, which
// a Save must keep.
const QByteArray FIXED_LOCATION_FILE = R"({
  "latitude": "52.52",
  "longitude": "13.40",
  "auto_location": false,
  "allow_ip_fallback": false,
  "refresh_minutes": 5,
  "units": "metric",
  "always_on_top": true,
  "autostart": false,
  "window_x": null,
  "window_y": null,
  "my_note": "kept"
})";

// Lists the object's keys in iteration order, used to check that a Save keeps the stored key
// order.
QStringList keys(const Json& j) {
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void builds_frameless_form_with_its_texts();
    void initial_state_data();
    void initial_state();
    void values_record_holds_eight_trimmed_keys_in_order();
    void unit_boxes_stay_exclusive();
    void save_applies_the_values();
    void save_with_nothing_changed_still_applies_everything();
    void save_toggles_stay_on_top();
    void save_replaces_an_autostart_failure_with_the_refresh_outcome();
    void save_with_auto_location_starts_a_lookup();
    void dismissal_changes_nothing_data();
    void dismissal_changes_nothing();
    void minimise_keeps_the_modal_run_going();
};

void TestSettingsDialog::builds_frameless_form_with_its_texts() {
    // Made with an empty record and no parent, and not shown until the button-placement check at
    // the end.
    SettingsDialog dlg(nullptr, Json::object());
    const Fields fields(&dlg);
    QCOMPARE(dlg.windowFlags(), Qt::FramelessWindowHint | Qt::Tool);
    QVERIFY(dlg.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dlg.size(), QSize(420, 330));
    QVERIFY(dlg.findChild<QFrame*>(QStringLiteral("dialogFrame")));

    auto* tb = dlg.findChild<TitleBar*>();
    QVERIFY(tb);
    QCOMPARE(bar_title(tb)->text(), QStringLiteral("WIDGET SETTINGS"));
    // Of the title bar's buttons, ↻, ≡ and i are hidden on the dialog, while - and x show.
    QVERIFY(!bar_button(tb, QStringLiteral("\u21BB"))->isVisibleTo(&dlg));
    QVERIFY(!bar_button(tb, QStringLiteral("\u2261"))->isVisibleTo(&dlg));
    QVERIFY(!bar_button(tb, QStringLiteral("i"))->isVisibleTo(&dlg));
    QVERIFY(bar_button(tb, QStringLiteral("-"))->isVisibleTo(&dlg));
    QVERIFY(bar_button(tb, QStringLiteral("x"))->isVisibleTo(&dlg));

    auto* form = dlg.findChild<QFormLayout*>();
    QVERIFY(form);
    // Nine rows: latitude, longitude, two location boxes, interval, units, the options header and
    // two option boxes.
    QCOMPARE(form->rowCount(), 9);
    const QStringList labels = {
        "Latitude:", "Longitude:", "", "", "Refresh (minutes):", "Units:", "Options:", "", ""};
    // nullptr marks the units and options rows, whose field is no single named field; those rows
    // are checked after the loop.
    QWidget* const in_form[] = {fields.lat,      fields.lon, fields.auto_loc, fields.ip_fallback,
                                fields.refresh,  nullptr,    nullptr,         fields.always_on_top,
                                fields.autostart};
    for (int row = 0; row < 9; ++row) {
        // An empty label text leaves the label cell empty, so only the field shows.
        QLayoutItem* label_item = form->itemAt(row, QFormLayout::LabelRole);
        auto* label = label_item ? qobject_cast<QLabel*>(label_item->widget()) : nullptr;
        QCOMPARE(label ? label->text() : QString(), labels[row]);
        QVERIFY(form->itemAt(row, QFormLayout::FieldRole));
        if (in_form[row])
            QCOMPARE(form->itemAt(row, QFormLayout::FieldRole)->widget(), in_form[row]);
    }
    // Row 6 has the red bold header as its label. The units row's field is a container widget
    // holding both unit boxes.
    QCOMPARE(form->itemAt(6, QFormLayout::LabelRole)->widget(), fields.options_hdr);
    QCOMPARE(fields.options_hdr->styleSheet(),
             QStringLiteral("color: ") + RED + QStringLiteral("; font-weight: 700;"));
    QCOMPARE(fields.units_metric->parentWidget(),
             form->itemAt(5, QFormLayout::FieldRole)->widget());
    QCOMPARE(fields.units_imperial->parentWidget(), fields.units_metric->parentWidget());

    QCOMPARE(fields.auto_loc->text(), QStringLiteral("Auto-detect coordinates"));
    QCOMPARE(fields.ip_fallback->text(), QStringLiteral("Allow IP fallback (approx)"));
    QCOMPARE(fields.units_metric->text(), QStringLiteral("Metric"));
    QCOMPARE(fields.units_imperial->text(), QStringLiteral("Imperial"));
    QCOMPARE(fields.always_on_top->text(), QStringLiteral("Always on top"));
    QCOMPARE(fields.autostart->text(), QStringLiteral("Start with Windows"));
    QCOMPARE(fields.refresh->minimum(), 1);
    QCOMPARE(fields.refresh->maximum(), 60);
    QCOMPARE(fields.refresh->buttonSymbols(), QAbstractSpinBox::NoButtons);

    // Save sits left of Cancel at the right edge.
    dlg.show();
    // Button geometry is only settled once the dialog is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QPushButton* save = button(&dlg, QStringLiteral("Save"));
    QPushButton* cancel = button(&dlg, QStringLiteral("Cancel"));
    QVERIFY(save && cancel);
    QVERIFY(save->x() < cancel->x());
    // Cancel's right edge lies within 40 pixels of the dialog's right edge.
    QVERIFY(cancel->mapTo(&dlg, QPoint(cancel->width(), 0)).x() > dlg.width() - 40);
}

// Each row gives a stored record and what each field must show. Missing keys give empty
// coordinates, both location boxes ticked, 5 minutes, metric, on top and no autostart.
void TestSettingsDialog::initial_state_data() {
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<bool>("auto_loc");
    QTest::addColumn<bool>("ip_fallback");
    QTest::addColumn<int>("refresh");
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<bool>("on_top");
    QTest::addColumn<bool>("autostart");

    QTest::newRow("an empty record shows every default")
        << QByteArray("{}") << ""
        << "" << true << true << 5 << false << true << false;
    QTest::newRow("units imperial ticks Imperial")
        << QByteArray(R"({"units":"imperial"})") << ""
        << "" << true << true << 5 << true << true << false;
    // Units are compared after trimming and ignoring case, and only the whole word imperial ticks
    // Imperial.
    QTest::newRow("units in capitals with blanks around still tick Imperial")
        << QByteArray(R"({"units":" Imperial "})") << ""
        << "" << true << true << 5 << true << true << false;
    QTest::newRow("a mere prefix of imperial ticks Metric")
        << QByteArray(R"({"units":"imp"})") << ""
        << "" << true << true << 5 << false << true << false;
    QTest::newRow("empty units tick Metric") << QByteArray(R"({"units":""})") << ""
                                             << "" << true << true << 5 << false << true << false;
    QTest::newRow("null units tick Metric") << QByteArray(R"({"units":null})") << ""
                                            << "" << true << true << 5 << false << true << false;
    QTest::newRow("units that are not text tick Metric")
        << QByteArray(R"({"units":["imperial"]})") << ""
        << "" << true << true << 5 << false << true << false;
    // The interval is read as a number, cut toward zero and clamped to 1..60, with 5 for anything
    // that is no number. So 90 gives 60, 7.9 gives 7, 0 gives 1 and " 15 " gives 15.
    QTest::newRow("an interval above the range shows 60")
        << QByteArray(R"({"refresh_minutes":90})") << ""
        << "" << true << true << 60 << false << true << false;
    QTest::newRow("a fractional interval is cut toward zero")
        << QByteArray(R"({"refresh_minutes":7.9})") << ""
        << "" << true << true << 7 << false << true << false;
    QTest::newRow("an interval of 0 shows 1") << QByteArray(R"({"refresh_minutes":0})") << ""
                                              << "" << true << true << 1 << false << true << false;
    QTest::newRow("an interval as text with blanks counts as its number")
        << QByteArray(R"({"refresh_minutes":" 15 "})") << ""
        << "" << true << true << 15 << false << true << false;
    QTest::newRow("an interval that is no number shows the default")
        << QByteArray(R"({"refresh_minutes":"abc"})") << ""
        << "" << true << true << 5 << false << true << false;
    QTest::newRow("a null interval shows the default")
        << QByteArray(R"({"refresh_minutes":null})") << ""
        << "" << true << true << 5 << false << true << false;
    QTest::newRow("an interval too large for the spin box shows 60")
        << QByteArray(R"({"refresh_minutes":1e12})") << ""
        << "" << true << true << 60 << false << true << false;
    QTest::newRow("the largest unsigned 64-bit interval shows 60")
        << QByteArray(R"({"refresh_minutes":18446744073709551615})") << ""
        << "" << true << true << 60 << false << true << false;
    // -1e400 reads as negative infinity and is clamped up to 1.
    QTest::newRow("an interval far below the range shows 1")
        << QByteArray(R"({"refresh_minutes":-1e400})") << ""
        << "" << true << true << 1 << false << true << false;
    // Values past 64 bits still read as expected. The interval is too large, so 60. The
    // coordinates show their digits. A nonzero autostart counts as true.
    QTest::newRow("whole numbers beyond 64 bits: too large an interval, digits, a true flag")
        << QByteArray(R"({"refresh_minutes":123456789012345678901234567890,)"
                      R"("latitude":-123456789012345678901234567890,)"
                      R"("longitude":98765432109876543210987654321,)"
                      R"("autostart":-98765432109876543210987654321})")
        << "-123456789012345678901234567890"
        << "98765432109876543210987654321" << true << true << 60 << false << true << true;
    // The dialog shows coordinates as stored; trimming happens only in get_values.
    QTest::newRow("coordinates with blanks show untrimmed")
        << QByteArray(R"({"latitude":"  52.52 ","longitude":"\t13.4"})") << "  52.52 "
        << "\t13.4" << true << true << 5 << false << true << false;
    QTest::newRow("coordinates stored as numbers show their text form")
        << QByteArray(R"({"latitude":52.52,"longitude":-13})") << "52.52"
        << "-13" << true << true << 5 << false << true << false;
    // Flags use truthiness, not the word. Any nonempty string, "false" included, is on, and so is
    // 1. 0, empty lists, objects and strings, and null are off. A null auto_location is off, while
    // a missing one takes the default, on.
    QTest::newRow("flags follow their truth value, the text false included")
        << QByteArray(
               R"({"auto_location":"false","allow_ip_fallback":0,"always_on_top":[],"autostart":"yes"})")
        << ""
        << "" << true << false << 5 << false << false << true;
    QTest::newRow("null flags are off")
        << QByteArray(
               R"({"auto_location":null,"allow_ip_fallback":"","always_on_top":{},"autostart":1})")
        << ""
        << "" << false << false << 5 << false << false << true;
}

void TestSettingsDialog::initial_state() {
    QFETCH(QByteArray, cfg);
    // The same text is parsed again at the end, so any change the dialog made to this record would
    // show.
    const Json record = orvane::parse_config_json(cfg.toStdString());
    SettingsDialog dlg(nullptr, record);
    const Fields fields(&dlg);

    QTEST(fields.lat->text(), "lat");
    QTEST(fields.lon->text(), "lon");
    QTEST(fields.auto_loc->isChecked(), "auto_loc");
    QTEST(fields.ip_fallback->isChecked(), "ip_fallback");
    QTEST(fields.refresh->value(), "refresh");
    QFETCH(bool, imperial);
    QCOMPARE(fields.units_imperial->isChecked(), imperial);
    QCOMPARE(fields.units_metric->isChecked(), !imperial);
    QTEST(fields.always_on_top->isChecked(), "on_top");
    QTEST(fields.autostart->isChecked(), "autostart");
    COMPARE_JSON(record, orvane::parse_config_json(cfg.toStdString())); // only read
}

void TestSettingsDialog::values_record_holds_eight_trimmed_keys_in_order() {
    // The record holds units "imp" and interval 0, which the dialog shows as Metric and 1.
    SettingsDialog dlg(nullptr, Json::parse(R"({"units":"imp","refresh_minutes":0})"));
    const Fields fields(&dlg);
    fields.lat->setText(QStringLiteral("  -33.9 "));
    fields.lon->setText(QStringLiteral("\t18.4\n"));
    fields.auto_loc->setChecked(false);
    fields.autostart->setChecked(true);
    // get_values gives the eight settings in a fixed key order. Coordinates are trimmed of spaces,
    // tabs and newlines, the interval is the spin box value, units are metric or imperial, and the
    // boxes are booleans.
    QCOMPARE(QString::fromStdString(dlg.get_values().dump()),
             QStringLiteral(R"({"latitude":"-33.9","longitude":"18.4","auto_location":false,)"
                            R"("allow_ip_fallback":true,"refresh_minutes":1,"units":"metric",)"
                            R"("always_on_top":true,"autostart":true})"));
}

void TestSettingsDialog::unit_boxes_stay_exclusive() {
    SettingsDialog dlg(nullptr, Json::object());
    const Fields fields(&dlg);
    // Real mouse clicks need a shown and exposed dialog.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(fields.units_metric->isChecked());

    // Ticking one unit box unticks the other.
    click(fields.units_imperial);
    QVERIFY(fields.units_imperial->isChecked());
    QVERIFY(!fields.units_metric->isChecked());
    COMPARE_JSON(dlg.get_values()["units"], "imperial");

    click(fields.units_metric);
    QVERIFY(fields.units_metric->isChecked());
    QVERIFY(!fields.units_imperial->isChecked());

    // A click on the ticked box leaves neither ticked; that still reads as metric.
    click(fields.units_metric);
    QVERIFY(!fields.units_metric->isChecked());
    QVERIFY(!fields.units_imperial->isChecked());
    COMPARE_JSON(dlg.get_values()["units"], "metric");

    // From neither ticked, a click on Imperial ticks it alone.
    click(fields.units_imperial);
    QVERIFY(fields.units_imperial->isChecked());
    QVERIFY(!fields.units_metric->isChecked());
}

void TestSettingsDialog::save_applies_the_values() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    // The widget starts hidden; a Save must show it.
    QVERIFY(!w.isVisible());
    const QStringList order_before = keys(w.config());
    const auto calls_before = h.log->calls.size();
    // A marker in TIME and a timer at an odd interval, so the checks below prove the Save replaced
    // both.
    row(w, "r_time")->set_value(QStringLiteral("before save"));
    refresh_timer(w)->start(123456);

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        const Fields fields(d);
        fields.lat->setText(QStringLiteral("  48.85 "));
        fields.lon->setText(QStringLiteral(" 2.35"));
        fields.refresh->setValue(17);
        fields.units_imperial->setChecked(true);
        fields.autostart->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    // Runs the dialog modally and returns once it closes, by then after the action queued above
    // has clicked Save.
    w.open_settings();

    // Merged in place: same keys in the same order, the unknown one kept.
    QCOMPARE(keys(w.config()), order_before);
    COMPARE_JSON(w.config()["latitude"], "48.85");
    COMPARE_JSON(w.config()["longitude"], "2.35");
    COMPARE_JSON(w.config()["refresh_minutes"], 17);
    COMPARE_JSON(w.config()["units"], "imperial");
    COMPARE_JSON(w.config()["autostart"], true);
    COMPARE_JSON(w.config()["my_note"], "kept");
    // The file on disk holds exactly the merged record.
    COMPARE_JSON(Json::parse(TempFolder::read(h.path).toStdString()), w.config());

    QVERIFY(w.isVisible());
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // 17 minutes in milliseconds, 1 020 000.
    QCOMPARE(refresh_timer(w)->interval(), 17 * 60 * 1000);
    QVERIFY(refresh_timer(w)->isActive());

    // Exactly one more autostart write, and it enables the entry.
    QCOMPARE(h.log->calls.size(), calls_before + 1);
    QVERIFY(h.log->calls.back().enabled);
    // Automatic location off and both coordinates given: the forecast is asked at once (and
    // fails here, nothing listens).
    QCOMPARE(value_text(w, "r_time"), QStringLiteral("Fetch failed"));
    QCOMPARE(*h.geolocate_calls, 0);
}

void TestSettingsDialog::save_with_nothing_changed_still_applies_everything() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    // A shown window stores its place 250 ms later, by design; that store is past before the
    // snapshot, so the Save has nothing to add to the record.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.config()["window_x"] == Json(w.pos().x()));
    QVERIFY(w.config()["window_y"] == Json(w.pos().y()));
    const Json cfg_before = w.config();
    // Overwrites the file with text that is not JSON, so a valid file afterwards proves the Save
    // wrote it again.
    TempFolder::write(h.path, "stale");
    const auto calls_before = h.log->calls.size();
    row(w, "r_time")->set_value(QStringLiteral("before save"));
    refresh_timer(w)->start(123456);

    when_modal<SettingsDialog>([](SettingsDialog* d) { click(button(d, QStringLiteral("Save"))); });
    w.open_settings();

    COMPARE_JSON(w.config(), cfg_before);
    COMPARE_JSON(Json::parse(TempFolder::read(h.path).toStdString()), cfg_before);
    QVERIFY(w.isVisible());
    // Save restarts the timer with the stored 5 minutes. A remaining time above 123456 ms shows a
    // fresh start rather than the older timer.
    QCOMPARE(refresh_timer(w)->interval(), 5 * 60 * 1000);
    QVERIFY(refresh_timer(w)->remainingTime() > 123456);
    // The autostart entry is written even though the box did not change, here disabling it.
    QCOMPARE(h.log->calls.size(), calls_before + 1);
    QVERIFY(!h.log->calls.back().enabled);
    QCOMPARE(value_text(w, "r_time"), QStringLiteral("Fetch failed"));
}

void TestSettingsDialog::save_toggles_stay_on_top() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        const Fields fields(d);
        fields.always_on_top->setChecked(false);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();
    // Turning stay-on-top off keeps the Tool flag and shows the window again, since changing
    // window flags hides a widget in Qt.
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(w.isVisible());
    COMPARE_JSON(w.config()["always_on_top"], false);

    // The second dialog opens with the box off, read from the record the first Save stored.
    when_modal<SettingsDialog>([](SettingsDialog* d) {
        const Fields fields(d);
        QVERIFY(!fields.always_on_top->isChecked());
        fields.always_on_top->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    COMPARE_JSON(w.config()["always_on_top"], true);
}

void TestSettingsDialog::save_replaces_an_autostart_failure_with_the_refresh_outcome() {
    // The log is set to fail with "Access is denied."; the failed write is still recorded as an
    // enable.
    Harness h(FIXED_LOCATION_FILE, true);
    OrvaneWidget& w = *h.w;
    row(w, "r_time")->set_value(QStringLiteral("before save"));

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        const Fields fields(d);
        fields.autostart->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();

    // The Run entry is written before the location step, whose outcome then owns TIME.
    QVERIFY(!h.log->calls.empty());
    QVERIFY(h.log->calls.back().enabled);
    QCOMPARE(value_text(w, "r_time"), QStringLiteral("Fetch failed"));
    COMPARE_JSON(w.config()["autostart"], true);
}

void TestSettingsDialog::save_with_auto_location_starts_a_lookup() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    QCOMPARE(*h.geolocate_calls, 0);

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        const Fields fields(d);
        // Only automatic location is turned on, while the coordinates stay set.
        fields.auto_loc->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();

    COMPARE_JSON(w.config()["auto_location"], true);
    // TIME shows the locating notice at once. The stub is called afterwards, so the count is
    // awaited with QTRY_COMPARE.
    QCOMPARE(value_text(w, "r_time"),
             QStringLiteral("Locating\u2026 (WinRT; IP fallback optional)"));
    QTRY_COMPARE(h.geolocate_calls->load(), 1);
}

void TestSettingsDialog::dismissal_changes_nothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("the title bar's close button") << "close";
    QTest::newRow("the Esc key") << "esc";
}

void TestSettingsDialog::dismissal_changes_nothing() {
    QFETCH(QString, how);
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    const Json cfg_before = w.config();
    const QByteArray file_before = TempFolder::read(h.path);
    const auto calls_before = h.log->calls.size();
    const Qt::WindowFlags flags_before = w.windowFlags();
    row(w, "r_time")->set_value(QStringLiteral("untouched"));
    refresh_timer(w)->start(123456);

    // Every field is changed before the dismissal. A leak into the record, file, autostart log,
    // flags or timer would then show in the checks below.
    when_modal<SettingsDialog>([how](SettingsDialog* d) {
        const Fields fields(d);
        fields.lat->setText(QStringLiteral("1"));
        fields.auto_loc->setChecked(true);
        fields.always_on_top->setChecked(false);
        fields.autostart->setChecked(true);
        fields.refresh->setValue(42);
        if (how == QLatin1String("cancel"))
            click(button(d, QStringLiteral("Cancel")));
        else if (how == QLatin1String("close"))
            click(bar_button(d->findChild<TitleBar*>(), QStringLiteral("x")));
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    w.open_settings();

    COMPARE_JSON(w.config(), cfg_before);
    QCOMPARE(TempFolder::read(h.path), file_before);
    QCOMPARE(h.log->calls.size(), calls_before);
    QCOMPARE(w.windowFlags(), flags_before);
    // The widget stays hidden, as it was before the dialog.
    QVERIFY(!w.isVisible());
    QCOMPARE(refresh_timer(w)->interval(), 123456);
    // A long timer is coarse (a few percent of slack), but far from a fresh five minutes.
    QVERIFY(refresh_timer(w)->remainingTime() < 200000);
    QCOMPARE(value_text(w, "r_time"), QStringLiteral("untouched"));
    QCOMPARE(*h.geolocate_calls, 0);
}

void TestSettingsDialog::minimise_keeps_the_modal_run_going() {
    SettingsDialog dlg(nullptr, Json::object());
    bool still_modal = false;
    // Runs inside exec's loop. It minimises through the title bar's - button, then 50 ms later
    // checks that the dialog is still the modal widget and rejects it.
    QTimer::singleShot(0, [&] {
        click(bar_button(dlg.findChild<TitleBar*>(), QStringLiteral("-")));
        QVERIFY(dlg.windowState().testFlag(Qt::WindowMinimized));
        QTimer::singleShot(50, [&] {
            still_modal = QApplication::activeModalWidget() == &dlg;
            dlg.reject();
        });
    });
    // A fallback reject after five seconds ends exec if the inner steps stall. It is tied to dlg,
    // so it never fires on a destroyed dialog.
    QTimer::singleShot(5000, &dlg, &QDialog::reject);
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(still_modal);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
