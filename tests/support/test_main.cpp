#include <QApplication>
#include <gmock/gmock.h>

// Every test binary runs its cases inside a Qt application, so that coroutines awaited with
// QCoro::waitFor have an event loop and widgets can be built. Without a chosen platform the
// offscreen one is used, so that a run by hand (and CTest's listing of the cases) needs no
// display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
