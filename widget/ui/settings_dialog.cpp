/*
 * Builds the settings dialog from a configuration record and reads the edited values back from its
 * widgets. The constructor reads cfg once to fill each field, then wires the title bar, the two
 * unit boxes and the Save and Cancel buttons; after that cfg is not consulted again. get_values()
 * builds a new object from the widgets' current state, and the caller calls it after the dialog is
 * accepted.
 */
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

// Runs the key's stored value through the config layer's coordinate formatting, so each coordinate
// field opens with the record's text.
QString coordinate_field_text(const Json& cfg, const orvane::ConfigKey& key) {
    return QString::fromStdString(orvane::coordinate_text(orvane::stored_value(cfg, key)));
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent, const Json& cfg)
    : QDialog(parent) {
    // The frame helper hands back the vertical layout that the title bar, the form and the button
    // row are added to, in that order.
    QVBoxLayout* lay = setup_dialog_frame(this, QSize(420, 330));

    // The five flags hide refresh, settings and about, leaving only the minimise and close
    // buttons.
    auto* tb =
        new TitleBar(this, QStringLiteral("WIDGET SETTINGS"), false, false, false, true, true);
    // Closing from the title bar rejects, just as Cancel does, so the caller cannot tell the two
    // apart.
    connect(tb, &TitleBar::sig_close, this, &QDialog::reject);
    connect(tb, &TitleBar::sig_min, this, &QWidget::showMinimized);
    lay->addWidget(tb);

    lat = new QLineEdit(coordinate_field_text(cfg, orvane::LATITUDE));
    lon = new QLineEdit(coordinate_field_text(cfg, orvane::LONGITUDE));

    auto_loc = new QCheckBox(QStringLiteral("Auto-detect coordinates"));
    auto_loc->setChecked(orvane::auto_location(cfg));
    ip_fallback = new QCheckBox(QStringLiteral("Allow IP fallback (approx)"));
    ip_fallback->setChecked(orvane::allow_ip_fallback(cfg));

    // The range clamps any value given to setValue, so a record holding, say, 0 or 500 still opens
    // at 1 or 60. With no arrow buttons, the interval can only be typed.
    refresh = new QSpinBox();
    refresh->setRange(1, 60);
    refresh->setButtonSymbols(QAbstractSpinBox::NoButtons);
    refresh->setValue(
        orvane::clamped_refresh_minutes(orvane::stored_value(cfg, orvane::REFRESH_MINUTES)));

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
    // The header is drawn in the theme's red and in bold.
    options_hdr->setStyleSheet(QStringLiteral("color: ") + QString::fromLatin1(RED) +
                               QStringLiteral("; font-weight: 700;"));

    always_on_top = new QCheckBox(QStringLiteral("Always on top"));
    always_on_top->setChecked(orvane::stays_on_top(cfg));
    autostart = new QCheckBox(QStringLiteral("Start with Windows"));
    autostart->setChecked(orvane::autostart_enabled(cfg));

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
    // The ten widgets get their member names as object names; the units box, the spacer label and
    // the two buttons are left unnamed.
    for (const auto& [field, name] : named)
        field->setObjectName(QLatin1String(name));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Latitude:"), lat);
    form->addRow(QStringLiteral("Longitude:"), lon);
    form->addRow(QString(), auto_loc);
    form->addRow(QString(), ip_fallback);
    form->addRow(QStringLiteral("Refresh (minutes):"), refresh);
    form->addRow(QStringLiteral("Units:"), units_box);
    // The header sits in the label column with an empty label beside it, so it reads as a row of
    // its own above the two option boxes.
    form->addRow(options_hdr, new QLabel(QString()));
    form->addRow(QString(), always_on_top);
    form->addRow(QString(), autostart);
    lay->addLayout(form);

    // The initial tick comes before the handlers exist, so building runs none of them.
    if (orvane::units_setting_imperial(cfg))
        units_imperial->setChecked(true);
    else
        units_metric->setChecked(true);

    // Two plain check boxes kept exclusive by hand: a click on the ticked one may untick both.
    const auto _units_set = [this](const QString& mode) {
        // Any mode other than "imperial" selects metric.
        if (mode == QLatin1String("imperial")) {
            units_imperial->setChecked(true);
            units_metric->setChecked(false);
        } else {
            units_metric->setChecked(true);
            units_imperial->setChecked(false);
        }
    };
    // stateChanged fires on untick as well as tick, so only a tick acts. Ticking Imperial while
    // Metric is ticked calls _units_set, which unticks Metric. Metric's handler then sees an
    // untick and does nothing, so the pair never loops.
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
    // Save only accepts the dialog; nothing is written here, and the caller reads the values
    // through get_values().
    connect(btn_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_cancel);
    lay->addLayout(buttons);
}

// The result holds only these eight keys, so a caller merging it into the record keeps every other
// key. Coordinates are trimmed but stay text, so an empty or non-numeric entry reaches the caller
// as typed. Units are "imperial" only when that box is ticked; with both boxes unticked the result
// is "metric".
Json SettingsDialog::get_values() const {
    Json v = Json::object();
    v[orvane::LATITUDE.name] = lat->text().trimmed().toStdString();
    v[orvane::LONGITUDE.name] = lon->text().trimmed().toStdString();
    v[orvane::AUTO_LOCATION.name] = auto_loc->isChecked();
    v[orvane::ALLOW_IP_FALLBACK.name] = ip_fallback->isChecked();
    v[orvane::REFRESH_MINUTES.name] = refresh->value();
    v[orvane::UNITS.name] = units_imperial->isChecked() ? "imperial" : "metric";
    v[orvane::ALWAYS_ON_TOP.name] = always_on_top->isChecked();
    v[orvane::AUTOSTART.name] = autostart->isChecked();
    return v;
}

} // namespace ui
