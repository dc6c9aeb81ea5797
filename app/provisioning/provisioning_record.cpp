/*
 * Turns each finished run into one row of text and adds it to a CSV file in the support folder.
 * append() puts the row in m_unwritten first and then hands the whole queue to the file, so rows
 * left by an earlier failure go out ahead of the new one. The queue is emptied only once that
 * write has returned without throwing.
 */
#include "provisioning/provisioning_record.h"

#include "core/app_error.h"
#include "core/diagnostic_log.h"
#include "core/platform.h"

namespace {

const QString fileName = QStringLiteral("provisioning-record.csv");

// The columns stand in the order in which fields() returns its values; change both together.
const QStringList header{QStringLiteral("Time (UTC)"), QStringLiteral("Version"),
                         QStringLiteral("Serial"),     QStringLiteral("IMEI"),
                         QStringLiteral("Outcome"),    QStringLiteral("Failed step"),
                         QStringLiteral("Error"),      QStringLiteral("Duration (s)")};

// An interrupted run can carry a failed step too, so the flag is tested first; otherwise it would
// be recorded as an error.
QString outcome(const FinishedRun& run) {
    if (run.interrupted) return QStringLiteral("interrupted");
    return run.failedStep ? QStringLiteral("error") : QStringLiteral("success");
}

// The row's fields, unformatted: UTC time (ISO 8601), program version, serial, IMEI, outcome,
// failed step, raw error text, duration in whole seconds.
QStringList fields(const FinishedRun& run, const QString& programVersion) {
    // Drops the fraction: 1999 ms is recorded as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(run.duration);
    return {run.finishedAt.toUTC().toString(Qt::ISODate),
            programVersion,
            run.serial,
            run.imei.value_or(QString()),
            outcome(run),
            run.failedStep ? stepName(*run.failedStep) : QString(),
            run.error,
            QString::number(seconds.count())};
}

}  // namespace

ProvisioningRecord::ProvisioningRecord(Platform& platform) : m_platform(platform) {}

std::optional<QString> ProvisioningRecord::folder() const {
    try {
        return m_platform.supportFolder();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ProvisioningRecord::append(const FinishedRun& run) {
    // Queued outside the try block, so the row is kept even when the support folder cannot be
    // obtained.
    m_unwritten.append(fields(run, m_platform.programVersion()));
    // The log tells the run's end too, whatever becomes of the record.
    DiagnosticLog::write(QStringLiteral("Run ended: ") +
                         m_unwritten.last().join(QStringLiteral(" | ")));
    try {
        const QString path = m_platform.supportFolder() + u'/' + fileName;
        // Built on first use, and again only when the support folder's path has changed.
        if (!m_file || m_file->path() != path) m_file.emplace(path, header);
        m_file->append(m_unwritten);
        m_unwritten.clear();
        m_failure.reset();
        return true;
    } catch (const std::exception& error) {
        m_failure = errorText(error);
        DiagnosticLog::write(QStringLiteral("ProvisioningRecord.append failed: %1 (%2 rows kept)")
                                 .arg(*m_failure)
                                 .arg(m_unwritten.size()));
        return false;
    }
}
