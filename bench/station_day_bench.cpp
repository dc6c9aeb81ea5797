// A station's whole day, shortened: the shipped zentrova_provision watch on a fake adb server,
// ten phones plugged and unplugged in turn until 200 plugs have been provisioned. Reports the
// runs, the record's rows, and the program's memory and open descriptors at the start and at the
// end. Target: every run has its row, and memory grows by less than 1 MiB.
// Usage: station_day_bench [plugs, default 200]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

#include "fake_adb.h"
#include "fake_adb_server.h"
#include "provision_program.h"
#include "provisioning_device.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;

constexpr int phones = 10;

// The program's resident memory in KiB, from /proc.
qint64 residentKib(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 openDescriptors(qint64 pid) {
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::NoDotAndDotDot | QDir::System)
        .size();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int plugs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    FakeAdb adb;
    FakeAdbServer server;
    // One set of answers for every phone, so that the fake's table stays the same all day.
    ProvisioningDevice::answerTheSequence(adb, FakeAdb::anyArgument);
    ProvisionProgram station{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    station.toolsFolder = adb.folder();
    station.environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"),
                               QString::number(server.serverPort()));
    station.start({QStringLiteral("watch")});
    if (!waitUntil([&] { return station.err().contains(u"Watching for devices."); }, 60s)) {
        std::fprintf(stderr, "the station did not start watching\n%s", qPrintable(station.err()));
        return 1;
    }
    const qint64 memoryAtStart = residentKib(station.processId());
    const qint64 descriptorsAtStart = openDescriptors(station.processId());

    // Each round plugs ten phones in, waits for their runs, then unplugs them all. A station
    // never provisions a phone twice in one session, so every round brings new serials.
    int provisioned = 0;
    for (int round = 0; provisioned < plugs; ++round) {
        const int count = std::min(phones, plugs - provisioned);
        QByteArray listing;
        for (int phone = 0; phone < count; ++phone) {
            listing += QStringLiteral("R%1P%2\tdevice\n").arg(round).arg(phone).toUtf8();
        }
        server.publish(listing);
        const int target = provisioned + count;
        if (!waitUntil([&] { return station.out().count(u"  provisioned") >= target; }, 120s)) {
            std::fprintf(stderr, "round %d did not end\n", round);
            return 1;
        }
        provisioned = target;
        server.publish("");
    }
    const qint64 memoryAtEnd = residentKib(station.processId());
    const qint64 descriptorsAtEnd = openDescriptors(station.processId());
    station.terminate();
    station.waitForExit(60s);
    const auto record = station.record();
    const qsizetype recorded = record ? record->rows.size() : 0;

    QTextStream out(stdout);
    out << "plugs: " << plugs << "  runs provisioned: " << provisioned
        << "  record rows: " << recorded << '\n'
        << "memory (KiB): " << memoryAtStart << " -> " << memoryAtEnd << "  growth "
        << (memoryAtEnd - memoryAtStart) << '\n'
        << "descriptors: " << descriptorsAtStart << " -> " << descriptorsAtEnd << '\n';
    const bool held = recorded == plugs && memoryAtEnd - memoryAtStart < 1024 &&
                      descriptorsAtEnd <= descriptorsAtStart;
    out << (held ? "target held" : "TARGET MISSED") << '\n';
    return held ? 0 : 1;
}
