#pragma once

#include <QSize>

class QDialog;
class QVBoxLayout;

namespace ui {

// Gives a dialog the night theme's frameless, translucent window with its rounded frame, and
// returns the frame's inner layout for the dialog's content.
QVBoxLayout* setup_dialog_frame(QDialog* dialog, QSize size);

} // namespace ui
