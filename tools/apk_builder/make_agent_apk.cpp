// Builds the development agent APK: a ZIP whose AndroidManifest.xml declares the agent's
// package and device-admin receiver. It satisfies everything the tool reads of the agent, but
// holds no code and no signature, so a real device will not install it.
//
//   make_agent_apk <output.apk> [--package NAME] [--filler-bytes N]
//
// --filler-bytes puts a stored entry of N bytes before the manifest, which then comes last:
// the worst case for a reader that scans the archive from the front.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "agent_manifest.h"
#include "apk_archive_writer.h"

namespace {

struct Options {
    QString output;
    QString packageName = QStringLiteral("com.morvell.emm");
    qint64 fillerBytes = 0;
};

Options parseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--package") && i + 1 < args.size()) {
            options.packageName = args[++i];
        } else if (args[i] == QLatin1String("--filler-bytes") && i + 1 < args.size()) {
            options.fillerBytes = args[++i].toLongLong();
        } else if (options.output.isEmpty() && !args[i].startsWith(u'-')) {
            options.output = args[i];
        } else {
            throw std::invalid_argument("unknown argument: " + args[i].toStdString());
        }
    }
    if (options.output.isEmpty()) throw std::invalid_argument("no output path given");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const Options options = parseOptions(app.arguments());
        QList<ApkEntry> entries;
        if (options.fillerBytes > 0) {
            entries.append({QStringLiteral("assets/filler.bin"),
                            QByteArray(options.fillerBytes, '\x5a'), true});
        }
        entries.append(
            {QStringLiteral("AndroidManifest.xml"),
             agentManifest(options.packageName,
                           options.packageName + QStringLiteral(".receiver.DeviceOwnerReceiver")),
             false});
        writeApk(options.output, entries);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_agent_apk: %s\n", error.what());
        return 1;
    }
}
