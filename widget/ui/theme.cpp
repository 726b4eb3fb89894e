/*
 * Holds the night theme: the shared colour and font constants, the row value font, a helper for
 * divider lines, and the one application style sheet. The style sheet is filled from a template
 * once, when NIGHT_QSS is initialised. Its selectors match widgets by object name, such as title,
 * tbBtn, infoBtn and sep, so renaming a widget's object name drops its rule.
 */
#include "theme.h"

#include <QFrame>

namespace ui {

namespace {

QString build_night_qss() {
    // Placeholders: %1 is RED, %2 RED_DARK, %3 BG, %4 BG2, %5 the font family, %6 the value point
    // size and %7 the value weight. The tooltip rule and kvVal reuse %5 to %7, so they match
    // row_value_font().
    return QStringLiteral(R"(
QDialog, QWidget { color: %1; font-family: "%5"; }
QToolTip {
    color: %1; background: %3; border: 1px solid %1; padding: 2px 4px; opacity: 255;
    font-family: "%5"; font-size: %6pt; font-weight: %7; font-style: normal;
}
QFrame#rootFrame, QFrame#popupFrame, QFrame#dialogFrame {
    background: %3; border: 1px solid %1; border-radius: 16px;
}
QLabel#title { color: %1; font-weight: 700; letter-spacing: 1px; }
QPushButton {
    background: %4; color: %1; border: 2px solid %2; border-radius: 12px; padding: 6px 10px;
}
QPushButton:hover { background: #120000; border: 2px solid %1; }
QPushButton#tbBtn {
    font-weight: 900; font-size: 16px; padding: 0px;
    min-width: 34px; max-width: 34px; min-height: 28px; max-height: 28px;
    border-radius: 12px; border: 2px solid %1;
}
QPushButton#infoBtn {
    font-weight: 900; font-size: 15px; padding: 0px;
    min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px;
    border-radius: 15px; border: 2px solid %1;
}
QLineEdit {
    background: %4; color: %1; border: 2px solid %2; border-radius: 10px; padding: 6px;
}
QCheckBox { color: %1; padding: 2px 0px; }
QCheckBox::indicator {
    width: 14px; height: 14px; border-radius: 3px; border: 2px solid %1; background: %3;
}
QCheckBox::indicator:checked { background: %1; }
QSpinBox {
    background: %4; color: %1; border: 2px solid %2; border-radius: 10px; padding: 6px;
}
QComboBox {
    background: %4; color: %1; border: 2px solid %2; border-radius: 10px; padding: 6px;
}
QComboBox::drop-down { border: 0px; }
QComboBox QAbstractItemView {
    background: %3; color: %1; selection-background-color: %4; border: 2px solid %2;
}
QFrame#sep { background: %2; border: 0px; }
QLabel#kvKey { color: %1; font-weight: 800; }
QLabel#kvVal { color: %1; font-weight: %7; }
QLabel a { color: %1; text-decoration: underline; }
QLabel a:visited { color: %1; }
)")
        .arg(QLatin1String(RED), QLatin1String(RED_DARK), QLatin1String(BG), QLatin1String(BG2),
             QLatin1String(FONT_FAMILY), QString::number(VALUE_POINT_SIZE),
             QString::number(static_cast<int>(VALUE_WEIGHT)));
}

} // namespace

QFont row_value_font() {
    // Built from the same three constants as the tooltip and kvVal rules, so text measured in this
    // font wraps as the tooltip draws it.
    return QFont(QString::fromLatin1(FONT_FAMILY), VALUE_POINT_SIZE, VALUE_WEIGHT);
}

const QString NIGHT_QSS = build_night_qss();

QFrame* make_divider() {
    auto* line = new QFrame;
    // The name "sep" picks up the style sheet rule that fills the line with RED_DARK and removes
    // its border. The new line has no parent, so the caller must add it to a layout or own it.
    line->setObjectName(QStringLiteral("sep"));
    line->setFixedHeight(1);
    return line;
}

} // namespace ui
