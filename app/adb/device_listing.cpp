#include "adb/device_listing.h"

#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

QList<Device> parseDeviceListing(const QString& listing) {
    return parseDeviceLines(listing.trimmed().split(u'\n').mid(1));
}

QList<Device> parseDeviceLines(const QStringList& lines) {
    QList<Device> devices;
    for (const QString& untrimmed : lines) {
        const QString line = untrimmed.trimmed();
        if (line.isEmpty() || !line.contains(u'\t')) continue;
        try {
            devices.append(parseDeviceLine(line));
        } catch (const AppError&) {
            DiagnosticLog::write(u"DesktopAdbClient: Skipping unparseable line: "_s + line);
        }
    }
    return devices;
}
