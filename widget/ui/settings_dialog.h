#pragma once

#include "config_rules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ui {

// Edits eight of the record's keys. It reads the record only while it is being built; the
// caller decides what a Save does with get_values(). Its fields carry their member names as
// object names.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(QWidget* parent, const orvane::Json& cfg);

    // The eight edited keys in the record's order, read from the widgets.
    orvane::Json get_values() const;

private:
    QLineEdit* lat;
    QLineEdit* lon;
    QCheckBox* auto_loc;
    QCheckBox* ip_fallback;
    QSpinBox* refresh; // the interval field, not the main window's refresh
    QCheckBox* units_metric;
    QCheckBox* units_imperial;
    QLabel* options_hdr;
    QCheckBox* always_on_top;
    QCheckBox* autostart;
};

} // namespace ui
