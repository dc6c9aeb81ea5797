#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class AppState;
class Platform;
class SetupApp;

// The asset folder of the built bundle (agent APK, fonts).
QString bundleAssets();

// A closed port on this machine: a platform-tools download from it fails at once.
QUrl closedRepository();

// An AppState on `platform` whose update check announces nothing.
std::unique_ptr<AppState> makeTestAppState(Platform& platform, QUrl location = closedRepository(),
                                           std::optional<QSslConfiguration> tls = std::nullopt,
                                           const QString& assets = bundleAssets());

// The window's content as the program shows it: SetupApp on `state` at the program's size.
std::unique_ptr<SetupApp> showSetupApp(std::unique_ptr<AppState> state,
                                       const QString& assets = bundleAssets());
