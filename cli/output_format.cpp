#include "cli/output_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <utility>

#include "cli/json_text.h"
#include "provisioning/failure_cause.h"

using namespace Qt::StringLiterals;

namespace {

// The status words of the JSON listing; usbReady is declared for the screens and never listed.
QString statusWord(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::online:
        case DeviceStatus::usbReady:
            return u"online"_s;
        case DeviceStatus::offline:
            return u"offline"_s;
        case DeviceStatus::unauthorized:
            return u"unauthorized"_s;
        case DeviceStatus::unknown:
            break;
    }
    return u"unknown"_s;
}

// One JSON object on one line, its members in the order given (QJsonObject would sort them).
QString jsonLine(const QList<std::pair<QString, QJsonValue>>& members) {
    QStringList written;
    for (const auto& [name, value] : members)
        written.append(jsonText(name) + u':' + jsonText(value));
    return u'{' + written.join(u',') + u"}\n"_s;
}

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

bool isFinal(AutoProvisionStep step) {
    return step == AutoProvisionStep::success || step == AutoProvisionStep::error;
}

std::optional<QString> causeOf(const AutoProvisionState& state) {
    if (!state.error) return std::nullopt;
    const std::optional<FailureCause> cause = explainFailure(*state.error);
    return cause ? std::optional(cause->explanation) : std::nullopt;
}

QString firstLine(const QString& text) {
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty()) return line.trimmed();
    }
    return QString();
}

QString humanLine(const AutoProvisionState& state) {
    const QString serial = state.serial.value_or(QString());
    switch (state.step) {
        case AutoProvisionStep::success:
            return serial + u"  provisioned"_s +
                   (state.imei ? u"  IMEI "_s + *state.imei : QString());
        case AutoProvisionStep::error:
            return serial + u"  failed  "_s +
                   causeOf(state).value_or(firstLine(state.error.value_or(QString())));
        default:
            return serial + u"  "_s + stepStatusLine(state.step);
    }
}

}  // namespace

QString OutputFormat::devices(const QList<Device>& devices) const {
    if (m_style == Style::json) {
        QJsonArray listing;
        for (const Device& device : devices) {
            listing.append(QJsonObject{{u"serial"_s, device.serial},
                                       {u"status"_s, statusWord(device.status)}});
        }
        return QString::fromUtf8(QJsonDocument(listing).toJson(QJsonDocument::Compact)) + u'\n';
    }
    QString lines;
    for (const Device& device : devices) {
        lines += device.serial + u'\t' + statusLabel(device.status) + u'\n';
    }
    return lines;
}

QString OutputFormat::stateChange(const AutoProvisionState& state) const {
    if (state.step == AutoProvisionStep::idle) return QString();
    if (m_style == Style::human) return humanLine(state) + u'\n';
    return jsonLine({
        {u"serial"_s, optionalText(state.serial)},
        {u"step"_s, stepName(state.step)},
        {u"imei"_s, optionalText(state.imei)},
        {u"error"_s, optionalText(state.error)},
        {u"cause"_s, optionalText(causeOf(state))},
        {u"recorded"_s, isFinal(state.step) ? QJsonValue(state.recorded) : QJsonValue()},
    });
}

QString OutputFormat::interrupted(const QString& serial, bool recorded) const {
    if (m_style == Style::human) return serial + u"  interrupted\n"_s;
    return jsonLine({
        {u"serial"_s, serial},
        {u"step"_s, u"interrupted"_s},
        {u"imei"_s, QJsonValue()},
        {u"error"_s, QJsonValue()},
        {u"cause"_s, QJsonValue()},
        {u"recorded"_s, recorded},
    });
}
