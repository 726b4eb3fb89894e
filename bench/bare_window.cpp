// The yardstick for start-up, memory and idle cost: a bare Qt program that shows one frameless
// 480 x 246 window and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    w.resize(480, 246);
    w.show();
    return app.exec();
}
