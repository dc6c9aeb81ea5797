// Start-up of the shipped program against a minimal Qt Widgets program that draws the first
// screen's essentials (page colour, heading, one filled brand button in Outfit) at the same size
// and place, interleaved in one run on a private X server: time from start until a pixel inside
// the button shows the brand colour on the screen (read back from the server), and resident
// memory once idle.
// Usage: startup_bench [runs] [zentrova_connect of another build, measured alongside]
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "x11_display.h"

using namespace std::chrono_literals;

namespace {

struct Sample {
    double brandPixelMs;
    double residentMiB;
};

double residentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Inside the full-width button of the first screen's bottom bar, clear of its rounded corners.
const QPoint buttonPixel(40, 680);

bool waitForBrandPixel(X11Observer& observer, QPoint at) {
    const QDeadlineTimer deadline(30s);
    while (!deadline.hasExpired()) {
        if (observer.screenPixel(at) == 0x3D8A5Au) return true;
        QThread::usleep(500);
    }
    return false;
}

std::optional<Sample> measure(const QString& display, const QString& program, const QString& title,
                              const QString& home) {
    X11Observer observer(display);
    if (!observer.connected()) {
        std::fprintf(stderr, "cannot connect to the X server %s\n", qPrintable(display));
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    const auto window = observer.waitForMappedWindow(
        title, 30s, [&] { return process.state() != QProcess::NotRunning; });
    if (!window || !waitForBrandPixel(observer, window->geometry.topLeft() + buttonPixel))
        return std::nullopt;
    const double brandPixel = double(clock.nsecsElapsed()) / 1e6;
    QThread::sleep(2);  // idle
    const double resident = residentMiB(process.processId());
    observer.requestClose(*window);
    process.waitForFinished(10000);
    return Sample{brandPixel, resident};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// The samples of one program, in run order.
struct Samples {
    QString program;
    QString title;
    std::vector<double> frames;
    std::vector<double> memory;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    XvfbServer xvfb;
    if (xvfb.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QTemporaryDir home;
    const QString windowTitle = QStringLiteral("ZENTROVA MDM");
    // The yardstick, the built program and, when named, another build of it (A/B of a change).
    std::vector<Samples> programs{
        {QStringLiteral(STARTUP_BASELINE), QStringLiteral("startup baseline"), {}, {}},
        {QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_connect"), windowTitle, {}, {}}};
    if (argc > 2) programs.push_back({QString::fromLocal8Bit(argv[2]), windowTitle, {}, {}});

    for (int run = 0; run < runs; ++run) {
        for (Samples& samples : programs) {
            const auto sample =
                measure(xvfb.display(), samples.program, samples.title, home.path());
            if (!sample) {
                std::fprintf(stderr, "a window or its brand button did not appear: %s\n",
                             qPrintable(samples.program));
                return 1;
            }
            samples.frames.push_back(sample->brandPixelMs);
            samples.memory.push_back(sample->residentMiB);
        }
    }
    const double frameBase = median(programs[0].frames), memoryBase = median(programs[0].memory);
    std::printf("median of %d runs          minimal Qt program   ms (ratio)      MiB (ratio)\n",
                runs);
    std::printf("%-40s %7.1f          %7.1f\n", "minimal Qt program", frameBase, memoryBase);
    for (std::size_t i = 1; i < programs.size(); ++i) {
        const double frame = median(programs[i].frames), memory = median(programs[i].memory);
        std::printf("%-40s %7.1f (%4.2f)   %7.1f (%4.2f)\n",
                    qPrintable(QFileInfo(programs[i].program).absolutePath().right(40)), frame,
                    frame / frameBase, memory, memory / memoryBase);
    }
    return 0;
}
