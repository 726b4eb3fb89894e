// The settings dialog: what it shows for a stored record, its unit boxes, and what a Save or a
// dismissal does to a real main window with its file, timer and autostart entry.
#include "config_json.h"
#include "orvane_widget.h"
#include "settings_dialog.h"
#include "temp_folder.h"
#include "theme.h"
#include "title_bar.h"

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

#include "key_value_row.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

using orvane::Json;

// Compares JSON values through their text so a failure shows both.
#define COMPARE_JSON(actual, expected)                                                             \
    QCOMPARE(QString::fromStdString(Json(actual).dump()),                                          \
             QString::fromStdString(Json(expected).dump()))

namespace {

// Runs action on the modal dialog of type D as soon as its modal run has begun. Should the
// action leave it open (a failed check), the dialog is rejected later so the test cannot hang.
template <class D> void when_modal(std::function<void(D*)> action) {
    auto attempt = std::make_shared<std::function<void(int)>>();
    // The function holds itself only weakly: the pending timer's copy keeps it alive, and a
    // strong self-reference would never be freed.
    *attempt = [action, self = std::weak_ptr<std::function<void(int)>>(attempt)](int left) {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (const auto again = self.lock(); again && left > 0)
                QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            return;
        }
        QPointer<D> guard(dlg);
        action(dlg);
        QTimer::singleShot(3000, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(300); });
}

QPushButton* button(QWidget* dlg, const QString& text) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void click(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

// A loopback port where nothing listens, so every request is refused at once.
const std::string DEAD_ENDPOINT = "https://127.0.0.1:1";

struct AutostartCall {
    bool enabled;
    std::string app_name;
    std::string target_cmd;
};

// One main window on a file in its own folder, with recorded system calls.
struct Harness {
    TempFolder folder;
    QString path = folder.file(QStringLiteral("config.json"));
    std::vector<AutostartCall> autostart_calls;
    std::shared_ptr<std::atomic<int>> geolocate_calls = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<OrvaneWidget> w;

    explicit Harness(const QByteArray& file, bool autostart_fails = false) {
        TempFolder::write(path, file);
        WidgetOptions o;
        o.cfg_path = path;
        const std::string dead = DEAD_ENDPOINT;
        o.services.forecast_base = dead;
        o.services.ip_service_1 = dead;
        o.services.ip_service_2 = dead;
        o.services.ip_service_3 = dead;
        o.services.forecast_timeout_ms = 2000;
        o.services.ip_timeout_ms = 2000;
        auto calls = geolocate_calls;
        o.geolocate = [calls] {
            ++*calls;
            platform::GeoResult r;
            r.error = "Access is denied.";
            return r;
        };
        o.set_autostart = [this, autostart_fails](bool enabled, const std::string& name,
                                                  const std::string& cmd) {
            autostart_calls.push_back({enabled, name, cmd});
            if (autostart_fails)
                return std::pair<bool, std::string>(false, "Access is denied.");
            return std::pair<bool, std::string>(true, "");
        };
        w = std::make_unique<OrvaneWidget>(o);
    }
};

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
    SettingsDialog dlg(nullptr, Json::object());
    QCOMPARE(dlg.windowFlags(), Qt::FramelessWindowHint | Qt::Tool);
    QVERIFY(dlg.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dlg.size(), QSize(420, 330));
    QVERIFY(dlg.findChild<QFrame*>(QStringLiteral("dialogFrame")));

    auto* tb = dlg.findChild<TitleBar*>();
    QVERIFY(tb);
    QCOMPARE(tb->lbl->text(), QStringLiteral("WIDGET SETTINGS"));
    QVERIFY(!tb->btn_refresh->isVisibleTo(&dlg));
    QVERIFY(!tb->btn_settings->isVisibleTo(&dlg));
    QVERIFY(!tb->btn_about->isVisibleTo(&dlg));
    QVERIFY(tb->btn_min->isVisibleTo(&dlg));
    QVERIFY(tb->btn_close->isVisibleTo(&dlg));

    auto* form = dlg.findChild<QFormLayout*>();
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 9);
    const QStringList labels = {
        "Latitude:", "Longitude:", "", "", "Refresh (minutes):", "Units:", "Options:", "", ""};
    QWidget* const fields[] = {dlg.lat, dlg.lon, dlg.auto_loc,      dlg.ip_fallback, dlg.refresh,
                               nullptr, nullptr, dlg.always_on_top, dlg.autostart};
    for (int row = 0; row < 9; ++row) {
        // An empty label text leaves the label cell empty, so only the field shows.
        QLayoutItem* label_item = form->itemAt(row, QFormLayout::LabelRole);
        auto* label = label_item ? qobject_cast<QLabel*>(label_item->widget()) : nullptr;
        QCOMPARE(label ? label->text() : QString(), labels[row]);
        QVERIFY(form->itemAt(row, QFormLayout::FieldRole));
        if (fields[row])
            QCOMPARE(form->itemAt(row, QFormLayout::FieldRole)->widget(), fields[row]);
    }
    QCOMPARE(form->itemAt(6, QFormLayout::LabelRole)->widget(), dlg.options_hdr);
    QCOMPARE(dlg.options_hdr->styleSheet(),
             QStringLiteral("color: ") + RED + QStringLiteral("; font-weight: 700;"));
    QCOMPARE(dlg.units_metric->parentWidget(), form->itemAt(5, QFormLayout::FieldRole)->widget());
    QCOMPARE(dlg.units_imperial->parentWidget(), dlg.units_metric->parentWidget());

    QCOMPARE(dlg.auto_loc->text(), QStringLiteral("Auto-detect coordinates"));
    QCOMPARE(dlg.ip_fallback->text(), QStringLiteral("Allow IP fallback (approx)"));
    QCOMPARE(dlg.units_metric->text(), QStringLiteral("Metric"));
    QCOMPARE(dlg.units_imperial->text(), QStringLiteral("Imperial"));
    QCOMPARE(dlg.always_on_top->text(), QStringLiteral("Always on top"));
    QCOMPARE(dlg.autostart->text(), QStringLiteral("Start with Windows"));
    QCOMPARE(dlg.refresh->minimum(), 1);
    QCOMPARE(dlg.refresh->maximum(), 60);
    QCOMPARE(dlg.refresh->buttonSymbols(), QAbstractSpinBox::NoButtons);

    // Save sits left of Cancel at the right edge.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QPushButton* save = button(&dlg, QStringLiteral("Save"));
    QPushButton* cancel = button(&dlg, QStringLiteral("Cancel"));
    QVERIFY(save && cancel);
    QVERIFY(save->x() < cancel->x());
    QVERIFY(cancel->mapTo(&dlg, QPoint(cancel->width(), 0)).x() > dlg.width() - 40);
}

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
    QTest::newRow("an interval far below the range shows 1")
        << QByteArray(R"({"refresh_minutes":-1e400})") << ""
        << "" << true << true << 1 << false << true << false;
    QTest::newRow("whole numbers beyond 64 bits: too large an interval, digits, a true flag")
        << QByteArray(R"({"refresh_minutes":123456789012345678901234567890,)"
                      R"("latitude":-123456789012345678901234567890,)"
                      R"("longitude":98765432109876543210987654321,)"
                      R"("autostart":-98765432109876543210987654321})")
        << "-123456789012345678901234567890"
        << "98765432109876543210987654321" << true << true << 60 << false << true << true;
    QTest::newRow("coordinates with blanks show untrimmed")
        << QByteArray(R"({"latitude":"  52.52 ","longitude":"\t13.4"})") << "  52.52 "
        << "\t13.4" << true << true << 5 << false << true << false;
    QTest::newRow("coordinates stored as numbers show their text form")
        << QByteArray(R"({"latitude":52.52,"longitude":-13})") << "52.52"
        << "-13" << true << true << 5 << false << true << false;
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
    const Json record = orvane::parse_config_json(cfg.toStdString());
    SettingsDialog dlg(nullptr, record);

    QTEST(dlg.lat->text(), "lat");
    QTEST(dlg.lon->text(), "lon");
    QTEST(dlg.auto_loc->isChecked(), "auto_loc");
    QTEST(dlg.ip_fallback->isChecked(), "ip_fallback");
    QTEST(dlg.refresh->value(), "refresh");
    QFETCH(bool, imperial);
    QCOMPARE(dlg.units_imperial->isChecked(), imperial);
    QCOMPARE(dlg.units_metric->isChecked(), !imperial);
    QTEST(dlg.always_on_top->isChecked(), "on_top");
    QTEST(dlg.autostart->isChecked(), "autostart");
    COMPARE_JSON(record, orvane::parse_config_json(cfg.toStdString())); // only read
}

void TestSettingsDialog::values_record_holds_eight_trimmed_keys_in_order() {
    SettingsDialog dlg(nullptr, Json::parse(R"({"units":"imp","refresh_minutes":0})"));
    dlg.lat->setText(QStringLiteral("  -33.9 "));
    dlg.lon->setText(QStringLiteral("\t18.4\n"));
    dlg.auto_loc->setChecked(false);
    dlg.autostart->setChecked(true);
    QCOMPARE(QString::fromStdString(dlg.get_values().dump()),
             QStringLiteral(R"({"latitude":"-33.9","longitude":"18.4","auto_location":false,)"
                            R"("allow_ip_fallback":true,"refresh_minutes":1,"units":"metric",)"
                            R"("always_on_top":true,"autostart":true})"));
}

void TestSettingsDialog::unit_boxes_stay_exclusive() {
    SettingsDialog dlg(nullptr, Json::object());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.units_metric->isChecked());

    click(dlg.units_imperial);
    QVERIFY(dlg.units_imperial->isChecked());
    QVERIFY(!dlg.units_metric->isChecked());
    COMPARE_JSON(dlg.get_values()["units"], "imperial");

    click(dlg.units_metric);
    QVERIFY(dlg.units_metric->isChecked());
    QVERIFY(!dlg.units_imperial->isChecked());

    // A click on the ticked box leaves neither ticked; that still reads as metric.
    click(dlg.units_metric);
    QVERIFY(!dlg.units_metric->isChecked());
    QVERIFY(!dlg.units_imperial->isChecked());
    COMPARE_JSON(dlg.get_values()["units"], "metric");

    click(dlg.units_imperial);
    QVERIFY(dlg.units_imperial->isChecked());
    QVERIFY(!dlg.units_metric->isChecked());
}

void TestSettingsDialog::save_applies_the_values() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    QVERIFY(!w.isVisible());
    const QStringList order_before = keys(w.cfg);
    const auto calls_before = h.autostart_calls.size();
    w.r_time->v->setText(QStringLiteral("before save"));
    w.timer->start(123456);

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        d->lat->setText(QStringLiteral("  48.85 "));
        d->lon->setText(QStringLiteral(" 2.35"));
        d->refresh->setValue(17);
        d->units_imperial->setChecked(true);
        d->autostart->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();

    // Merged in place: same keys in the same order, the unknown one kept.
    QCOMPARE(keys(w.cfg), order_before);
    COMPARE_JSON(w.cfg["latitude"], "48.85");
    COMPARE_JSON(w.cfg["longitude"], "2.35");
    COMPARE_JSON(w.cfg["refresh_minutes"], 17);
    COMPARE_JSON(w.cfg["units"], "imperial");
    COMPARE_JSON(w.cfg["autostart"], true);
    COMPARE_JSON(w.cfg["my_note"], "kept");
    COMPARE_JSON(Json::parse(TempFolder::read(h.path).toStdString()), w.cfg);

    QVERIFY(w.isVisible());
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.timer->interval(), 17 * 60 * 1000);
    QVERIFY(w.timer->isActive());

    QCOMPARE(h.autostart_calls.size(), calls_before + 1);
    QVERIFY(h.autostart_calls.back().enabled);
    // Automatic location off and both coordinates given: the forecast is asked at once (and
    // fails here, nothing listens).
    QCOMPARE(w.r_time->v->text(), QStringLiteral("Fetch failed"));
    QCOMPARE(*h.geolocate_calls, 0);
}

void TestSettingsDialog::save_with_nothing_changed_still_applies_everything() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    // A shown window stores its place 250 ms later, by design; that store is past before the
    // snapshot, so the Save has nothing to add to the record.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.cfg["window_x"] == Json(w.pos().x()));
    QVERIFY(w.cfg["window_y"] == Json(w.pos().y()));
    const Json cfg_before = w.cfg;
    TempFolder::write(h.path, "stale");
    const auto calls_before = h.autostart_calls.size();
    w.r_time->v->setText(QStringLiteral("before save"));
    w.timer->start(123456);

    when_modal<SettingsDialog>([](SettingsDialog* d) { click(button(d, QStringLiteral("Save"))); });
    w.open_settings();

    COMPARE_JSON(w.cfg, cfg_before);
    COMPARE_JSON(Json::parse(TempFolder::read(h.path).toStdString()), cfg_before);
    QVERIFY(w.isVisible());
    QCOMPARE(w.timer->interval(), 5 * 60 * 1000);
    QVERIFY(w.timer->remainingTime() > 123456);
    QCOMPARE(h.autostart_calls.size(), calls_before + 1);
    QVERIFY(!h.autostart_calls.back().enabled);
    QCOMPARE(w.r_time->v->text(), QStringLiteral("Fetch failed"));
}

void TestSettingsDialog::save_toggles_stay_on_top() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        d->always_on_top->setChecked(false);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(w.isVisible());
    COMPARE_JSON(w.cfg["always_on_top"], false);

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        QVERIFY(!d->always_on_top->isChecked());
        d->always_on_top->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    COMPARE_JSON(w.cfg["always_on_top"], true);
}

void TestSettingsDialog::save_replaces_an_autostart_failure_with_the_refresh_outcome() {
    Harness h(FIXED_LOCATION_FILE, true);
    OrvaneWidget& w = *h.w;
    w.r_time->v->setText(QStringLiteral("before save"));

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        d->autostart->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();

    // The Run entry is written before the location step, whose outcome then owns TIME.
    QVERIFY(!h.autostart_calls.empty());
    QVERIFY(h.autostart_calls.back().enabled);
    QCOMPARE(w.r_time->v->text(), QStringLiteral("Fetch failed"));
    COMPARE_JSON(w.cfg["autostart"], true);
}

void TestSettingsDialog::save_with_auto_location_starts_a_lookup() {
    Harness h(FIXED_LOCATION_FILE);
    OrvaneWidget& w = *h.w;
    QCOMPARE(*h.geolocate_calls, 0);

    when_modal<SettingsDialog>([](SettingsDialog* d) {
        d->auto_loc->setChecked(true);
        click(button(d, QStringLiteral("Save")));
    });
    w.open_settings();

    COMPARE_JSON(w.cfg["auto_location"], true);
    QCOMPARE(w.r_time->v->text(), QStringLiteral("Locating\u2026 (WinRT; IP fallback optional)"));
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
    const Json cfg_before = w.cfg;
    const QByteArray file_before = TempFolder::read(h.path);
    const auto calls_before = h.autostart_calls.size();
    const Qt::WindowFlags flags_before = w.windowFlags();
    w.r_time->v->setText(QStringLiteral("untouched"));
    w.timer->start(123456);

    when_modal<SettingsDialog>([how](SettingsDialog* d) {
        d->lat->setText(QStringLiteral("1"));
        d->auto_loc->setChecked(true);
        d->always_on_top->setChecked(false);
        d->autostart->setChecked(true);
        d->refresh->setValue(42);
        if (how == QLatin1String("cancel"))
            click(button(d, QStringLiteral("Cancel")));
        else if (how == QLatin1String("close"))
            click(d->findChild<TitleBar*>()->btn_close);
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    w.open_settings();

    COMPARE_JSON(w.cfg, cfg_before);
    QCOMPARE(TempFolder::read(h.path), file_before);
    QCOMPARE(h.autostart_calls.size(), calls_before);
    QCOMPARE(w.windowFlags(), flags_before);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.timer->interval(), 123456);
    // A long timer is coarse (a few percent of slack), but far from a fresh five minutes.
    QVERIFY(w.timer->remainingTime() < 200000);
    QCOMPARE(w.r_time->v->text(), QStringLiteral("untouched"));
    QCOMPARE(*h.geolocate_calls, 0);
}

void TestSettingsDialog::minimise_keeps_the_modal_run_going() {
    SettingsDialog dlg(nullptr, Json::object());
    bool still_modal = false;
    QTimer::singleShot(0, [&] {
        click(dlg.findChild<TitleBar*>()->btn_min);
        QVERIFY(dlg.windowState().testFlag(Qt::WindowMinimized));
        QTimer::singleShot(50, [&] {
            still_modal = QApplication::activeModalWidget() == &dlg;
            dlg.reject();
        });
    });
    QTimer::singleShot(5000, &dlg, &QDialog::reject);
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(still_modal);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
