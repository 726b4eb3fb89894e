/*
 * Builds a title bar: a label and five buttons, with the ones not asked for hidden and each click
 * forwarded as the bar's own signal. The three mouse handlers drag the top-level window that holds
 * the bar. A press records the pointer's global position and the window's position, each move
 * places the window at the start plus the pointer's offset, and a release ends the drag.
 */
#include "title_bar.h"

#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace ui {

TitleBar::TitleBar(QWidget* parent, const QString& title, bool show_refresh, bool show_settings,
                   bool show_about, bool show_min, bool show_close)
    : QFrame(parent)
    , lbl(new QLabel(title))
    , btn_refresh(new QPushButton(QStringLiteral("\u21BB")))
    , btn_settings(new QPushButton(QStringLiteral("\u2261")))
    , btn_about(new QPushButton(QStringLiteral("i")))
    , btn_min(new QPushButton(QStringLiteral("-")))
    , btn_close(new QPushButton(QStringLiteral("x"))) {
    // With the label transparent to the mouse, a press on the title text lands on the bar and
    // starts a drag.
    lbl->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl->setObjectName(QStringLiteral("title"));

    // The about button alone is named infoBtn, which makes it round in the style sheet; the other
    // four are named tbBtn below.
    btn_about->setObjectName(QStringLiteral("infoBtn"));
    const QFont tb_font(QString::fromLatin1(FONT_FAMILY), 14, 900);
    for (QPushButton* b : {btn_refresh, btn_settings, btn_min, btn_close}) {
        b->setObjectName(QStringLiteral("tbBtn"));
        b->setFont(tb_font);
    }
    btn_about->setFont(QFont(QString::fromLatin1(FONT_FAMILY), 13, 900));

    connect(btn_refresh, &QPushButton::clicked, this, &TitleBar::sig_refresh);
    connect(btn_settings, &QPushButton::clicked, this, &TitleBar::sig_settings);
    connect(btn_about, &QPushButton::clicked, this, &TitleBar::sig_about);
    connect(btn_min, &QPushButton::clicked, this, &TitleBar::sig_min);
    connect(btn_close, &QPushButton::clicked, this, &TitleBar::sig_close);

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    lay->addWidget(lbl);
    lay->addStretch(1);
    const std::pair<QPushButton*, bool> buttons[] = {{btn_refresh, show_refresh},
                                                     {btn_settings, show_settings},
                                                     {btn_about, show_about},
                                                     {btn_min, show_min},
                                                     {btn_close, show_close}};
    // Every button is added, even a hidden one, so the order is fixed and a later show() puts the
    // button back in its place. Hidden buttons take no space.
    for (const auto& [button, shown] : buttons) {
        lay->addWidget(button);
        if (!shown)
            button->hide();
    }
    setCursor(Qt::ArrowCursor);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // A press on a button is passed to the base class so the click still works and no drag starts.
    // childAt takes the point in the bar's own coordinates.
    if (qobject_cast<QPushButton*>(childAt(event->position().toPoint()))) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Example: with the window at (100, 50) and a press at global (300, 60), a move to (320, 90)
    // places the window at (120, 80).
    _dragging = true;
    _drag_start = event->globalPosition().toPoint();
    _win_start = window()->pos();
    event->accept();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    // The drag only continues while the left button is still held, so a release that never arrives
    // does not leave the window following the pointer.
    if (_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(_win_start + (event->globalPosition().toPoint() - _drag_start));
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    // Any left release clears the flag, whether or not a drag had begun.
    if (event->button() == Qt::LeftButton) {
        _dragging = false;
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace ui
