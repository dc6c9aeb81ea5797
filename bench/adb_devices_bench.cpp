// The cost of listing devices through DesktopAdbClient against a bare `adb devices` process,
// both against one running ADB server on a private port, and the cost of parsing a long
// listing. Run by hand: build with -DZENTROVA_BUILD_BENCH=ON, needs /usr/bin/adb.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QProcess>
#include <QTcpServer>

#include "adb/desktop_adb_client.h"
#include "adb/device_listing.h"
#include "core/system_platform.h"

namespace {

const QString adbPath = QStringLiteral("/usr/bin/adb");

void bareAdbDevices(benchmark::State& state) {
    for (auto _ : state) {
        QProcess process;
        process.start(adbPath, {QStringLiteral("devices")});
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
}

void desktopClientGetDevices(benchmark::State& state) {
    SystemPlatform platform;
    DesktopAdbClient client(std::make_unique<AdbBinaryManager>(platform));
    QCoro::waitFor(client.getDevices());  // locate ADB once, as the program does
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(client.getDevices()));
    }
}

void parseThousandLineListing(benchmark::State& state) {
    QString listing = QStringLiteral("List of devices attached\n");
    for (int index = 0; index < 1000; ++index) {
        listing += QStringLiteral("192.168.1.%1:5555\tdevice\r\n").arg(index);
    }
    for (auto _ : state) benchmark::DoNotOptimize(parseDeviceListing(listing));
}

// Pass --benchmark_enable_random_interleaving=true so both see the same machine load.
BENCHMARK(bareAdbDevices)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(desktopClientGetDevices)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(parseThousandLineListing)->Unit(benchmark::kMicrosecond);

quint16 freeLocalPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString port = QString::number(freeLocalPort());
    qputenv("ANDROID_ADB_SERVER_PORT", port.toLatin1());
    QProcess::execute(adbPath, {QStringLiteral("start-server")});

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QProcess::execute(adbPath, {QStringLiteral("-P"), port, QStringLiteral("kill-server")});
    return 0;
}
