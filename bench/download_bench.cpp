// Downloads and unpacks a ~15 MB platform-tools-shaped archive from a loopback HTTPS server,
// side by side with `curl -s -o` followed by `unzip -oq` of the same file, and reports the
// times and the peak memory above idle. Run by hand: download_bench [rounds]
//
// The server runs in a child process (this program with the argument "serve"), so that its
// buffers do not count towards the measured memory.
#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "adb/https_platform_tools_downloader.h"
#include "fake_platform.h"
#include "https_test_server.h"
#include "zip_builder.h"

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so in
// statusKilobytes it ends in the -1 for a missing line.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The QFile closes as the function returns, which flushes it, so
// the child process and curl can read the bytes from then on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKilobytes(const QByteArray& key) {
    for (const QByteArray& line : readFile("/proc/self/status").split('\n')) {
        // The colon keeps a key from matching a longer name that begins the same way. For "VmRSS:
        // 5120 kB" the text after the colon trims to "5120 kB" and its first word gives 5120.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the current one.
void resetPeak() { writeFile("/proc/self/clear_refs", "5"); }

// About 15 MB: a few large barely compressible libraries and many small text files.
QByteArray makeArchive() {
    QList<ZipEntry> entries;
    // A fixed seed gives the same archive in every run, so times from different runs compare. The
    // state carries on from one library to the next, so their contents differ.
    quint32 state = 1;
    for (int i = 0; i < 6; ++i) {
        QByteArray bytes(2'900'000, Qt::Uninitialized);
        for (char& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            // Libraries with an odd number keep all 8 bits of each byte and hardly compress; the
            // even ones keep 6, so they can shrink to about three quarters. Three of each come to
            // roughly 8.7 + 6.5 = 15.2 MB.
            byte = static_cast<char>((state >> 24) & (i % 2 ? 0xff : 0x3f));
        }
        entries.append({QString("platform-tools/lib64/lib%1.so").arg(i), bytes, 0644u});
    }
    // Each page is 27 bytes repeated 400 times, 10,800 in all. They add little to the download but
    // make both sides create 200 small files.
    for (int i = 0; i < 200; ++i) {
        entries.append({QString("platform-tools/docs/page%1.txt").arg(i),
                        QByteArray("platform-tools notice line\n").repeated(400), 0644u});
    }
    return makePlatformToolsZip("bench", entries);
}

// The child's half of the program. The archive is loaded before the port is printed, so the
// parent, which waits for that line, cannot ask too early.
int serve(const QString& folder) {
    HttpsTestServer server(QSslCertificate(readFile(folder + "/server.pem")),
                           QSslKey(readFile(folder + "/server.key"), QSsl::Ec));
    server.response.body = readFile(folder + "/archive.zip");
    std::printf("%d\n", server.serverPort());
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // wait in vain for the port.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Sorts its own copy and needs at least one value. An even count gives the upper of the two middle
// ones: 10, 20, 30, 40 gives 30.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "serve") return serve(QString::fromLocal8Bit(argv[2]));
    // Text that is not a number reads as 0 and is raised to 1, so median always has a value.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const TestCertificates& certificates = TestCertificates::shared();
    if (!certificates.isValid()) {
        std::fprintf(stderr, "openssl is needed\n");
        return 1;
    }
    QTemporaryDir work;
    writeFile(work.filePath("ca.pem"), certificates.authority.toPem());
    writeFile(work.filePath("server.pem"), certificates.server.toPem());
    writeFile(work.filePath("server.key"), certificates.serverKey.toPem());
    const QByteArray archive = makeArchive();
    writeFile(work.filePath("archive.zip"), archive);

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {"serve", work.path()});
    if (!server.waitForReadyRead(30000)) return 1;
    const int port = server.readLine().trimmed().toInt();
    const QUrl base(QString("https://127.0.0.1:%1/repository").arg(port));
    const QString url = base.toString() + "/platform-tools-latest-linux.zip";

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities in this configuration, so the downloader accepts the test
    // server's certificate; curl gets the same authority through --cacert.
    tls.setCaCertificates({certificates.authority});
    FakePlatform platform;
    platform.os = OperatingSystem::linux;
    platform.useRealFileSystem = true;

    QList<double> ours, theirs;
    qint64 peakAboveIdle = 0;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir support;
        platform.support = support.path();
        HttpsPlatformToolsDownloader downloader(platform, base, tls);
        // Idle is read anew each round, just before the peak is reset, so memory kept from earlier
        // rounds does not count as this download's.
        const qint64 idle = statusKilobytes("VmRSS");
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        const auto path = QCoro::waitFor(downloader.downloadAndExtract([](qint64, qint64) {}));
        ours.append(timer.elapsed());
        // Read before curl and unzip start. The largest rise of all rounds is kept, not the
        // median.
        peakAboveIdle = std::max(peakAboveIdle, statusKilobytes("VmHWM") - idle);
        if (!path) return 1;

        QTemporaryDir target;
        const QString file = target.filePath("platform-tools.zip");
        timer.start();
        QProcess curl;
        curl.start("curl", {"-s", "-o", file, "--cacert", work.filePath("ca.pem"), url});
        QCoro::waitFor(qCoro(curl).waitForFinished(-1));
        QProcess unzip;
        unzip.start("unzip", {"-oq", file, "-d", target.path()});
        QCoro::waitFor(qCoro(unzip).waitForFinished(-1));
        theirs.append(timer.elapsed());
        if (curl.exitCode() != 0 || unzip.exitCode() != 0) return 1;
    }
    // The child stays in its event loop and does not end by itself.
    server.kill();
    server.waitForFinished();

    const double archiveMb = archive.size() / 1e6;
    std::printf("archive: %.1f MB, %d rounds (median)\n", archiveMb, rounds);
    std::printf("PlatformToolsDownloader: %6.0f ms\n", median(ours));
    std::printf("curl -s -o + unzip -oq: %6.0f ms\n", median(theirs));
    std::printf("ratio:                  %6.2f (target <= 1.30)\n", median(ours) / median(theirs));
    std::printf("peak memory above idle: %6.1f MB (target <= %.1f MB)\n", peakAboveIdle / 1024.0,
                archiveMb + 32);
    return 0;
}
