#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QPushButton;

namespace ui {

// The bar on top of the main window and the dialogs: a title, up to five buttons whose clicks
// become the bar's signals, and dragging of the window that holds it. The title label is the
// child named "title"; each button is known by its text.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr,
                      const QString& title = QStringLiteral("ORVANE WIDGET"),
                      bool show_refresh = true, bool show_settings = true, bool show_about = true,
                      bool show_min = true, bool show_close = true);

signals:
    void sig_min();
    void sig_close();
    void sig_refresh();
    void sig_settings();
    void sig_about();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* lbl;
    QPushButton* btn_refresh;
    QPushButton* btn_settings;
    QPushButton* btn_about;
    QPushButton* btn_min;
    QPushButton* btn_close;

    bool _dragging = false;
    QPoint _drag_start;
    QPoint _win_start;
};

} // namespace ui
