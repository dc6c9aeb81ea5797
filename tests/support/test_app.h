#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class AppServices;
class AppState;
class Platform;
class SetupApp;

// The asset folder of the built bundle (agent APK, fonts).
QString bundleAssets();

// A closed port on this machine: a platform-tools download from it fails at once.
QUrl closedRepository();

// A services root on `platform` whose update check announces nothing, downloading from
// `location`.
std::unique_ptr<AppServices> makeTestAppServices(
    Platform& platform, QUrl location = closedRepository(),
    std::optional<QSslConfiguration> tls = std::nullopt, const QString& assets = bundleAssets());

// The window's session on such a root.
std::unique_ptr<AppState> makeTestAppState(Platform& platform, QUrl location = closedRepository(),
                                           std::optional<QSslConfiguration> tls = std::nullopt,
                                           const QString& assets = bundleAssets());

// The window's content as the program shows it: SetupApp on `state` at the program's size.
std::unique_ptr<SetupApp> showSetupApp(std::unique_ptr<AppState> state,
                                       const QString& assets = bundleAssets());
