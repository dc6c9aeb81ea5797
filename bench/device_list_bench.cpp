// From a device listing arriving in devicesCell to the device cards laid out and the window
// painted offscreen, for 1, 50 and 200 devices. The listing comes from a fake adb; the clock starts
// when the cell reports the new list, so the adb run itself is not counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "fake_adb.h"
#include "fake_platform.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/look/theme.h"
#include "ui/navigator/screen_stack.h"
#include "ui/selection/device_list.h"
#include "ui/selection/device_selection_screen.h"

namespace {

QByteArray listing(int devices, char prefix) {
    QByteArray text = "List of devices attached\n";
    const char* states[] = {"device", "offline", "unauthorized"};
    for (int i = 0; i < devices; ++i) {
        text += prefix + QByteArray::number(100000 + i) + '\t' + states[i % 3] + '\n';
    }
    return text;
}

void cardsFromListing(benchmark::State& run) {
    const int devices = int(run.range(0));
    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform platform;
    platform.findAdbOnSearchPath(adb.path(), support.path());
    const std::unique_ptr<AppState> ownedState = makeTestAppState(platform);
    AppState& state = *ownedState;

    // Connected before the screen, so the clock starts ahead of the list's own redraw.
    QElapsedTimer clock;
    bool arrived = false;
    QObject::connect(&state.devicesCell, &Cell::changed, [&] {
        if (state.devicesCell.current().value && !state.devicesCell.current().computing) {
            clock.start();
            arrived = true;
        }
    });
    ScreenStack stack;
    stack.resize(1280, 720);
    auto* screen = new DeviceSelectionScreen(state);
    stack.push(screen);
    stack.show();

    char prefix = 'A';
    for (auto _ : run) {
        // A different list each time, so that every arrival builds new cards.
        prefix = prefix == 'A' ? 'B' : 'A';
        adb.on({QStringLiteral("devices")}, {.stdOut = listing(devices, prefix)});
        arrived = false;
        state.devicesCell.invalidate();
        while (!arrived) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The window as the technician sees it: every card laid out, the visible ones painted.
        const QImage painted = stack.grab().toImage();
        run.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (screen->deviceList()->cards().size() != devices || painted.isNull()) {
            run.SkipWithError("the cards were not built");
            break;
        }
    }
    run.SetComplexityN(devices);
}

BENCHMARK(cardsFromListing)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::apply(QStringLiteral(ZENTROVA_ASSET_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
