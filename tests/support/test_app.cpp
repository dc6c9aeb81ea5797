/*
 * Builds the program's objects for a test in layers: services on the given platform, a state that
 * takes over those services, and a window that takes over the state. Each layer is handed on by
 * moving its unique_ptr, so the caller holds just the outermost one.
 */
#include "test_app.h"

#include "state/app_state.h"
#include "ui/navigator/setup_app.h"

QString bundleAssets() { return QStringLiteral(ZENTROVA_ASSET_DIR); }

QUrl closedRepository() { return QUrl(QStringLiteral("https://127.0.0.1:9/repository")); }

std::unique_ptr<AppServices> makeTestAppServices(Platform& platform, QUrl location,
                                                 std::optional<QSslConfiguration> tls,
                                                 const QString& assets) {
    // Ends at once without awaiting anything, so the update check needs no network.
    const auto noRelease = []() -> QCoro::Task<std::optional<UpdateInfo>> {
        co_return std::nullopt;
    };
    return std::make_unique<AppServices>(platform, assets, std::move(location), noRelease,
                                         directTransferKit(std::move(tls)));
}

std::unique_ptr<AppState> makeTestAppState(Platform& platform, QUrl location,
                                           std::optional<QSslConfiguration> tls,
                                           const QString& assets) {
    return std::make_unique<AppState>(
        makeTestAppServices(platform, std::move(location), std::move(tls), assets));
}

std::unique_ptr<SetupApp> showSetupApp(std::unique_ptr<AppState> state, const QString& assets) {
    auto app = std::make_unique<SetupApp>(std::move(state), assets);
    // Sized before it is shown, so that the first layout already has these dimensions.
    app->resize(1280, 720);
    app->show();
    return app;
}
