#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "provisioning/auto_provision_state.h"
#include "provisioning/provisioning_record.h"

class AdbService;
class AssetBundle;
class Platform;

// Runs the provisioning of one device as one sequence (copy the agent APK out of the assets,
// install it, make it Device Owner, read the IMEI, switch developer settings off, reboot) and
// publishes every step as a new AutoProvisionState.
class AutoProvisionController : public QObject {
    Q_OBJECT

public:
    // A controller with a provisioning record of its own.
    AutoProvisionController(AdbService& service, Platform& platform, AssetBundle& assets,
                            QObject* parent = nullptr);
    // A controller that leaves its rows in `record`, which other controllers may share: rows
    // that could not be written wait there for the next append of any of them.
    AutoProvisionController(AdbService& service, Platform& platform, AssetBundle& assets,
                            std::shared_ptr<ProvisioningRecord> record, QObject* parent = nullptr);

    const AutoProvisionState& state() const { return *m_state; }

    // The outcome shows only in the published states; this never raises.
    QCoro::Task<> start(QString serial);
    // Goes back to idle and, when the current state names a device, starts again for it.
    void retry();
    // Goes back to idle. A run in progress is not stopped and goes on publishing.
    void reset();
    // For a program that is about to end: the latest run, when still in progress, is recorded
    // as "interrupted" at the step it has reached, and neither publishes nor records anything
    // more (the command in flight is left to end on its own). Gives whether a row reached the
    // record.
    bool interrupt();

    // The agent APK copied for one run, in a folder of its own inside the temporary folder
    // (which on Linux every user shares); the folder goes when this does.
    struct ApkCopy {
        std::unique_ptr<QTemporaryDir> folder;
        QString path;
    };
    // Copies the agent APK into a new private folder inside the temporary folder.
    QCoro::Task<ApkCopy> extractBundledApk();

    // Where every finished run leaves its row.
    const ProvisioningRecord& record() const { return *m_record; }

signals:
    // A different state instance was published.
    void stateChanged();

private:
    struct Run;

    void publish(std::shared_ptr<const AutoProvisionState> state);
    void publishStep(Run& run, AutoProvisionStep step);
    void succeed(const Run& run, std::optional<QString> imei);
    void fail(const Run& run, const QString& error);
    // Ends a run that sent the phone nothing: it is not a run of the record.
    void refuse(const Run& run, const QString& reason);
    // Records the run, then publishes its final state: the row is on disk before it shows.
    void finish(const Run& run, AutoProvisionState state);
    QCoro::Task<std::optional<QString>> readImei(QString serial);

    AdbService& m_service;
    Platform& m_platform;
    AssetBundle& m_assets;
    std::shared_ptr<const AutoProvisionState> m_state;
    std::shared_ptr<ProvisioningRecord> m_record;
    Run* m_latestRun = nullptr;  // the latest start's run while it is in progress
};
