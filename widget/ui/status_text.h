#pragma once

#include <QString>

#include <string>

namespace ui {

// The first n characters of a status text for a row, counted in code points, so a cut never
// leaves half of a character behind.
QString first_characters(const QString& text, int n);
QString first_characters(const std::string& utf8, int n);

} // namespace ui
