/*
 * Puts a TransferKit in front of a library that is loaded late. Both services of the kit share one
 * TransferModule, so whichever is used first loads the library and the other finds it ready.
 * Making a downloader loads nothing yet: ModuleDownloader waits for its first download before it
 * asks for the real one.
 */
#include "state/transfer_module.h"

#include <QLibrary>

#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

namespace {

class TransferModule {
public:
    explicit TransferModule(QString path) : m_library(std::move(path)) {}

    // The module's kit, loading the module the first time.
    const TransferKit& kit() {
        // Set only after loading and lookup have both succeeded, so a call that threw leaves it
        // null and the next call tries again.
        if (m_kit) return *m_kit;
        if (!m_library.load()) {
            throw AppError(u"Cannot load the transfer module: "_s + m_library.errorString());
        }
        const auto entry =
            reinterpret_cast<TransferModuleEntry>(m_library.resolve(ZENTROVA_TRANSFER_ENTRY_NAME));
        if (!entry) {
            throw AppError(u"The transfer module has no entry: "_s + m_library.errorString());
        }
        m_kit = entry(&DiagnosticLog::write);
        return *m_kit;
    }

private:
    // Stays loaded for the rest of the process once loaded: its objects live on.
    QLibrary m_library;
    // Points to an object inside the loaded library and is not owned here; null until kit() has
    // succeeded once.
    const TransferKit* m_kit = nullptr;
};

// Makes the module's downloader when the first download starts.
class ModuleDownloader final : public PlatformToolsDownloader {
public:
    ModuleDownloader(std::shared_ptr<TransferModule> module, Platform& platform, QUrl location)
        : m_module(std::move(module)), m_platform(platform), m_location(std::move(location)) {}

    QCoro::Task<std::optional<QString>> downloadAndExtract(Progress onProgress) override {
        // Made once and then reused. If kit() throws, the pointer stays null and a later download
        // starts over.
        if (!m_downloader) m_downloader = m_module->kit().makeDownloader(m_platform, m_location);
        co_return co_await m_downloader->downloadAndExtract(std::move(onProgress));
    }

private:
    std::shared_ptr<TransferModule> m_module;
    Platform& m_platform;
    QUrl m_location;
    std::unique_ptr<PlatformToolsDownloader> m_downloader;
};

}  // namespace

TransferKit moduleTransferKit(QString path) {
    auto module = std::make_shared<TransferModule>(std::move(path));
    return TransferKit{
        [module](Platform& platform, QUrl location) -> std::unique_ptr<PlatformToolsDownloader> {
            return std::make_unique<ModuleDownloader>(module, platform, std::move(location));
        },
        [module](QByteArrayView archive, const char* name) {
            return module->kit().readZipEntry(archive, name);
        }};
}
