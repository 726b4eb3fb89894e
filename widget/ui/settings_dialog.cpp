#include "settings_dialog.h"

#include "config.h"
#include "dialog_frame.h"

#include "theme.h"
#include "title_bar.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

using orvane::Json;

namespace ui {

namespace {

QString coordinate_field_text(const Json& cfg, const char* key) {
    return QString::fromStdString(orvane::coordinate_text(orvane::value_or(cfg, key, "")));
}

bool flag(const Json& cfg, const char* key, bool fallback) {
    return orvane::truth_value(orvane::value_or(cfg, key, fallback));
}

// Only the exact word ticks Imperial (case and surrounding blanks aside); anything else,
// including values that are not text, ticks Metric.
bool initial_units_imperial(const Json& cfg) {
    const Json v = orvane::value_or(cfg, "units", "metric");
    if (!orvane::truth_value(v) || !v.is_string())
        return false;
    return QString::fromStdString(v.get<std::string>()).trimmed().toLower() ==
           QLatin1String("imperial");
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent, const Json& cfg)
    : QDialog(parent) {
    QVBoxLayout* lay = setup_dialog_frame(this, QSize(420, 330));

    auto* tb =
        new TitleBar(this, QStringLiteral("WIDGET SETTINGS"), false, false, false, true, true);
    connect(tb, &TitleBar::sig_close, this, &QDialog::reject);
    connect(tb, &TitleBar::sig_min, this, &QWidget::showMinimized);
    lay->addWidget(tb);

    lat = new QLineEdit(coordinate_field_text(cfg, "latitude"));
    lon = new QLineEdit(coordinate_field_text(cfg, "longitude"));

    auto_loc = new QCheckBox(QStringLiteral("Auto-detect coordinates"));
    auto_loc->setChecked(flag(cfg, "auto_location", true));
    ip_fallback = new QCheckBox(QStringLiteral("Allow IP fallback (approx)"));
    ip_fallback->setChecked(flag(cfg, "allow_ip_fallback", true));

    refresh = new QSpinBox();
    refresh->setRange(1, 60);
    refresh->setButtonSymbols(QAbstractSpinBox::NoButtons);
    refresh->setValue(orvane::clamped_refresh_minutes(orvane::value_or(cfg, "refresh_minutes", 5)));

    units_metric = new QCheckBox(QStringLiteral("Metric"));
    units_imperial = new QCheckBox(QStringLiteral("Imperial"));
    auto* units_box = new QWidget();
    auto* units_lay = new QVBoxLayout(units_box);
    units_lay->setSpacing(8);
    units_lay->setContentsMargins(0, 0, 0, 0);
    units_lay->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    units_lay->addWidget(units_metric);
    units_lay->addWidget(units_imperial);

    options_hdr = new QLabel(QStringLiteral("Options:"));
    options_hdr->setStyleSheet(QStringLiteral("color: ") + QString::fromLatin1(RED) +
                               QStringLiteral("; font-weight: 700;"));

    always_on_top = new QCheckBox(QStringLiteral("Always on top"));
    always_on_top->setChecked(flag(cfg, "always_on_top", true));
    autostart = new QCheckBox(QStringLiteral("Start with Windows"));
    autostart->setChecked(flag(cfg, "autostart", false));

    const std::pair<QWidget*, const char*> named[] = {{lat, "lat"},
                                                      {lon, "lon"},
                                                      {auto_loc, "auto_loc"},
                                                      {ip_fallback, "ip_fallback"},
                                                      {refresh, "refresh"},
                                                      {units_metric, "units_metric"},
                                                      {units_imperial, "units_imperial"},
                                                      {options_hdr, "options_hdr"},
                                                      {always_on_top, "always_on_top"},
                                                      {autostart, "autostart"}};
    for (const auto& [field, name] : named)
        field->setObjectName(QLatin1String(name));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Latitude:"), lat);
    form->addRow(QStringLiteral("Longitude:"), lon);
    form->addRow(QString(), auto_loc);
    form->addRow(QString(), ip_fallback);
    form->addRow(QStringLiteral("Refresh (minutes):"), refresh);
    form->addRow(QStringLiteral("Units:"), units_box);
    form->addRow(options_hdr, new QLabel(QString()));
    form->addRow(QString(), always_on_top);
    form->addRow(QString(), autostart);
    lay->addLayout(form);

    // The initial tick comes before the handlers exist, so building runs none of them.
    if (initial_units_imperial(cfg))
        units_imperial->setChecked(true);
    else
        units_metric->setChecked(true);

    // Two plain check boxes kept exclusive by hand: a click on the ticked one may untick both.
    const auto _units_set = [this](const QString& mode) {
        if (mode == QLatin1String("imperial")) {
            units_imperial->setChecked(true);
            units_metric->setChecked(false);
        } else {
            units_metric->setChecked(true);
            units_imperial->setChecked(false);
        }
    };
    connect(units_metric, &QCheckBox::stateChanged, this, [this, _units_set](int) {
        if (units_metric->isChecked())
            _units_set(QStringLiteral("metric"));
    });
    connect(units_imperial, &QCheckBox::stateChanged, this, [this, _units_set](int) {
        if (units_imperial->isChecked())
            _units_set(QStringLiteral("imperial"));
    });

    auto* btn_save = new QPushButton(QStringLiteral("Save"));
    auto* btn_cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(btn_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_cancel);
    lay->addLayout(buttons);
}

Json SettingsDialog::get_values() const {
    Json v = Json::object();
    v["latitude"] = lat->text().trimmed().toStdString();
    v["longitude"] = lon->text().trimmed().toStdString();
    v["auto_location"] = auto_loc->isChecked();
    v["allow_ip_fallback"] = ip_fallback->isChecked();
    v["refresh_minutes"] = refresh->value();
    v["units"] = units_imperial->isChecked() ? "imperial" : "metric";
    v["always_on_top"] = always_on_top->isChecked();
    v["autostart"] = autostart->isChecked();
    return v;
}

} // namespace ui
