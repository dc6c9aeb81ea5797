// The transfer module's entry, called by the application module when a download or an APK read
// first needs the network and ZIP libraries.
#include <QString>
#include <memory>

#include "core/diagnostic_log.h"
#include "state/transfer_module.h"

namespace {

// This module's log entries go to the application module's one log, which numbers them.
class ForwardingLogSink final : public LogSink {
public:
    explicit ForwardingLogSink(void (*log)(const QString&)) : m_log(log) {}
    void write(const LogEntry& entry) override { m_log(entry.text); }

private:
    void (*m_log)(const QString&);
};

}  // namespace

extern "C" Q_DECL_EXPORT const TransferKit* zentrova_transfer_kit(void (*log)(const QString&)) {
    DiagnosticLog::setSink(std::make_unique<ForwardingLogSink>(log));
    static const TransferKit kit = directTransferKit();
    return &kit;
}
