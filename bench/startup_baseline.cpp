// The yardstick for the program's start-up: a minimal Qt Widgets program that opens an empty
// 1280 x 720 window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("startup baseline"));
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return QApplication::exec();
}
