// Provisioning 1, 4 and 10 devices at once through the batch screen (offscreen), each command
// of every device answered by a fake adb after 200 ms: the wall time from the screen's opening
// to the last device ended. The devices run side by side, so ten should take hardly longer
// than one (target: at most 1.2 times). Usage: batch_bench [repetitions, default 3]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>

#include "fake_adb.h"
#include "fake_platform.h"
#include "provisioning_device.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/batch/batch_provisioning_screen.h"
#include "ui/look/theme.h"
#include "ui/navigator/screen_stack.h"

namespace {

using namespace std::chrono_literals;

constexpr auto answerDelay = 200ms;

// One batch of `count` devices from the screen's opening to its end, in milliseconds; nothing
// when a device did not end provisioned.
std::optional<qint64> timeBatch(int count) {
    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform platform;
    platform.findAdbOnSearchPath(adb.path(), support.path());
    // One set of answers serves every device, so that the stand-in's own work stays the same
    // whatever the number of devices.
    ProvisioningDevice::answerTheSequence(adb, FakeAdb::anyArgument, ProvisioningDevice::imei,
                                          answerDelay);
    QList<BatchDevice> devices;
    for (int index = 0; index < count; ++index) {
        const QString serial = QStringLiteral("BENCH%1").arg(index, 3, 10, QLatin1Char('0'));
        devices.append(BatchDevice{Device{serial, serial, DeviceStatus::online}, false});
    }
    const std::unique_ptr<AppState> state = makeTestAppState(platform);
    // The adb the services use is found before the clock starts, as the device list has
    // found it by the time a batch can be chosen.
    state->servicesCell.get();

    ScreenStack stack;
    stack.resize(1280, 720);
    stack.show();
    QElapsedTimer clock;
    clock.start();
    stack.push(new BatchProvisioningScreen(*state, state->makeBatch(devices)));
    const auto ended = [&] {
        const ProvisioningBatch* batch = state->batchCell.get().get();
        return batch && !batch->isRunning();
    };
    if (!QTest::qWaitFor(ended, 60000)) return std::nullopt;
    const qint64 elapsed = clock.elapsed();
    if (state->batchCell.get()->provisionedCount() != count) return std::nullopt;
    return elapsed;
}

// CPU time used so far by this process (`who` RUSAGE_SELF) or its ended children
// (RUSAGE_CHILDREN: the fake adb runs), in ms.
qint64 cpuMilliseconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    qint64 total = 0;
    for (const timeval& time : {usage.ru_utime, usage.ru_stime})
        total += qint64(time.tv_sec) * 1000 + time.tv_usec / 1000;
    return total;
}

qint64 median(QList<qint64> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::apply(bundleAssets());
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTextStream out(stdout);
    QMap<int, qint64> medians;
    for (const int count : {1, 4, 10}) {
        QList<qint64> times;
        const qint64 programBefore = cpuMilliseconds(RUSAGE_SELF);
        const qint64 fakeBefore = cpuMilliseconds(RUSAGE_CHILDREN);
        for (int repetition = 0; repetition < repetitions; ++repetition) {
            const std::optional<qint64> time = timeBatch(count);
            if (!time) {
                std::fprintf(stderr, "a batch of %d did not end provisioned\n", count);
                return 1;
            }
            times.append(*time);
        }
        medians[count] = median(times);
        // The CPU time tells a busy machine from a slow batch: on two cores, ten devices fit
        // in the wall time of one only while the CPU they need does.
        out << count << (count == 1 ? " device:  " : " devices: ") << medians[count]
            << " ms (median of " << repetitions << "); CPU per batch: program "
            << (cpuMilliseconds(RUSAGE_SELF) - programBefore) / repetitions << " ms, fake adb "
            << (cpuMilliseconds(RUSAGE_CHILDREN) - fakeBefore) / repetitions << " ms" << Qt::endl;
    }
    const double ratio = double(medians[10]) / double(medians[1]);
    out << "10 vs 1: " << QString::number(ratio, 'f', 2) << "x (target at most 1.20x)" << Qt::endl;
    return 0;
}
