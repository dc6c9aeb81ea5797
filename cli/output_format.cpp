/*
 * Builds the text for listings and run events and returns it; the writing is left to the caller.
 * Each public method branches on m_style. Human run lines come from humanLine or a fixed phrase,
 * while JSON run lines all pass through jsonLine, so each carries the same seven members whatever
 * the event. Nothing is kept between calls.
 */
#include "cli/output_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <utility>

#include "cli/json_text.h"
#include "provisioning/failure_cause.h"
#include "provisioning/provisioning_step.h"

using namespace Qt::StringLiterals;

namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// One JSON object on one line, with every member of a run's line in the order a person reads
// them (QJsonObject would sort them); a member not in `known` is null.
QString jsonLine(const QString& serial, const QString& step,
                 std::optional<AutoProvisionStep> failedStep, const QJsonObject& known) {
    const QList<std::pair<QString, QJsonValue>> members{
        {u"serial"_s, serial},
        {u"step"_s, step},
        {u"failedStep"_s,
         optionalText(failedStep ? std::optional(stepName(*failedStep)) : std::nullopt)},
        {u"imei"_s, known.value(u"imei"_s)},
        {u"error"_s, known.value(u"error"_s)},
        {u"cause"_s, known.value(u"cause"_s)},
        {u"recorded"_s, known.value(u"recorded"_s)},
    };
    QStringList written;
    // A key absent from `known` reads as Undefined and is written as null: interrupted("A1",
    // nullopt, false) gives
    // {"serial":"A1","step":"interrupted","failedStep":null,"imei":null,"error":null,"cause":null,"recorded":false}.
    for (const auto& [name, value] : members) {
        written.append(jsonText(name) + u':' +
                       jsonText(value.isUndefined() ? QJsonValue(QJsonValue::Null) : value));
    }
    return u'{' + written.join(u',') + u"}\n"_s;
}

bool isFinal(AutoProvisionStep step) {
    return step == AutoProvisionStep::success || step == AutoProvisionStep::error;
}

// Nothing when the state has no error or explainFailure finds no cause for it; JSON then shows
// null, and humanLine falls back on the error's first line.
std::optional<QString> causeOf(const AutoProvisionState& state) {
    if (!state.error) return std::nullopt;
    const std::optional<FailureCause> cause = explainFailure(*state.error);
    return cause ? std::optional(cause->explanation) : std::nullopt;
}

// Blank lines are skipped, and trimming also drops a carriage return: "\n adb: error\r\nmore"
// gives "adb: error". Text with only blank lines gives an empty string.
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
            return serial + u"  provisioned  "_s +
                   (state.imei ? u"IMEI "_s + *state.imei : u"IMEI could not be read"_s);
        case AutoProvisionStep::error:
            return serial + u"  failed  "_s +
                   causeOf(state).value_or(firstLine(state.error.value_or(QString())));
        // The steps of a run still under way; idle would land here too, but stateChange returns
        // before calling this for it.
        default:
            return serial + u"  "_s + ProvisioningStep::of(state.step).statusLine;
    }
}

}  // namespace

QString OutputFormat::devices(const QList<Device>& devices) const {
    if (m_style == Style::json) {
        QJsonArray listing;
        for (const Device& device : devices) {
            listing.append(QJsonObject{{u"serial"_s, device.serial},
                                       {u"status"_s, statusListingWord(device.status)}});
        }
        return QString::fromUtf8(QJsonDocument(listing).toJson(QJsonDocument::Compact)) + u'\n';
    }
    // With no devices this stays empty, where the JSON branch still gives "[]" and a line break.
    QString lines;
    for (const Device& device : devices) {
        lines += device.serial + u'\t' + statusLabel(device.status) + u'\n';
    }
    return lines;
}

QString OutputFormat::stateChange(const AutoProvisionState& state) const {
    if (state.step == AutoProvisionStep::idle) return QString();
    if (m_style == Style::human) return humanLine(state) + u'\n';
    // `recorded` stays null until the step is success or error, so a script can tell a run still
    // going from one that ended unrecorded (false).
    return jsonLine(
        state.serial.value_or(QString()), stepName(state.step), state.failedStep,
        {{u"imei"_s, optionalText(state.imei)},
         {u"error"_s, optionalText(state.error)},
         {u"cause"_s, optionalText(causeOf(state))},
         {u"recorded"_s, isFinal(state.step) ? QJsonValue(state.recorded) : QJsonValue()}});
}

QString OutputFormat::waiting(const QString& serial) const {
    if (m_style == Style::human) return serial + u"  Waiting...\n"_s;
    return jsonLine(serial, u"waiting"_s, std::nullopt, {});
}

// The step reached goes out as failedStep, because step itself holds "interrupted"; the human line
// leaves out both it and `recorded`.
QString OutputFormat::interrupted(const QString& serial, std::optional<AutoProvisionStep> at,
                                  bool recorded) const {
    if (m_style == Style::human) return serial + u"  interrupted\n"_s;
    return jsonLine(serial, u"interrupted"_s, at, {{u"recorded"_s, recorded}});
}
