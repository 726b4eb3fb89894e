/*
 * Cuts status text to a count of code points.
 */
#include "status_text.h"

namespace ui {

QString first_characters(const QString& text, int n) {
    qsizetype i = 0;
    for (int count = 0; count < n && i < text.size(); ++count) {
        // A surrogate pair counts as one step and a lone surrogate as one. For "a😀b" with n = 2, i
        // ends at 3, giving "a😀".
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            i += 2;
        else
            i += 1;
    }
    return text.left(i);
}

QString first_characters(const std::string& utf8, int n) {
    return first_characters(QString::fromStdString(utf8), n);
}

} // namespace ui
