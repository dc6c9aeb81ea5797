#include "adb/device_listing.h"

#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

QList<Device> parseDeviceListing(const QString& listing) {
    QList<Device> devices;
    const QStringList lines = listing.trimmed().split(u'\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        if (line.isEmpty() || !line.contains(u'\t')) continue;
        try {
            devices.append(parseDeviceLine(line));
        } catch (const AppError&) {
            DiagnosticLog::write(u"DesktopAdbClient: Skipping unparseable line: "_s + line);
        }
    }
    return devices;
}
