#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "core/csv_append_file.h"
#include "provisioning/auto_provision_state.h"

class Platform;

// What the record keeps of one provisioning run that reached its final state.
struct FinishedRun {
    QDateTime finishedAt;
    QString serial;
    std::optional<QString> imei;
    // The step that was running when the run failed; absent when it succeeded.
    std::optional<AutoProvisionStep> failedStep;
    QString error;  // the failure's raw text; empty on success
    std::chrono::milliseconds duration{0};
    // Cut short at `failedStep` because the program was ended during the run.
    bool interrupted = false;
};

// The technician's list of provisioned phones: one row per finished run, appended to
// "provisioning-record.csv" in the support folder.
class ProvisioningRecord {
public:
    explicit ProvisioningRecord(Platform& platform);

    // Appends the run's row, durably. Never raises and never changes the run's outcome: a row
    // that cannot be written is reported in the diagnostic log and kept, to be written before
    // the next one. Gives whether the row is on disk.
    bool append(const FinishedRun& run);

    // The folder that holds the record, or nothing when the support folder cannot be obtained.
    std::optional<QString> folder() const;
    // Why the latest append could not write, with the record's path; nothing once it wrote.
    const std::optional<QString>& failure() const { return m_failure; }
    // Rows kept because they could not be written yet.
    qsizetype unwrittenCount() const { return m_unwritten.size(); }

private:
    Platform& m_platform;
    QList<QStringList> m_unwritten;
    std::optional<QString> m_failure;
    // Kept between appends: it remembers how far the file is known to be whole.
    std::optional<CsvAppendFile> m_file;
};
