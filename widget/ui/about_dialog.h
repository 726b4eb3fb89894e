#pragma once

#include <QDialog>

class QLabel;

namespace ui {

// Who made the widget and where to find them; the one place to change either.
inline constexpr const char* ABOUT_PRODUCT_LINE = "re_vidod Orvane Weather Widget";
inline constexpr const char* ABOUT_MAKER_LINE = "Made by re_vidod, 2026";
inline constexpr const char* ABOUT_MAKER_URL = "https://re-vidod.github.io";

// The product line, the maker and a link to the maker's page, opened in the browser, in the
// label named "text_label".
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

private:
    QLabel* text_label;
};

// The label's rich text: the three lines joined by line breaks.
QString about_text();

} // namespace ui
