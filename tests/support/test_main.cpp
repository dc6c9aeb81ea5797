#include <QApplication>
#include <gmock/gmock.h>

// Every test binary runs its cases inside a Qt application, so that coroutines awaited with
// QCoro::waitFor have an event loop and widgets can be built (offscreen in CI).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
