/*
 * Sets a dialog's frameless tool-window flags and size, and puts a named frame into a margin-free
 * outer layout. It returns the frame's padded inner layout, so callers add content inside the
 * frame.
 */
#include "dialog_frame.h"

#include <QDialog>
#include <QFrame>
#include <QVBoxLayout>

namespace ui {

QVBoxLayout* setup_dialog_frame(QDialog* dialog, QSize size) {
    dialog->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->resize(size);

    auto* frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("dialogFrame"));
    auto* outer = new QVBoxLayout(dialog);
    // Zero margins let the frame fill the whole translucent dialog.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(14, 12, 14, 12);
    lay->setSpacing(10);
    return lay;
}

} // namespace ui
