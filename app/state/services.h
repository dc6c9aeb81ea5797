#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "provisioning/zip_entry_reader.h"

class AdbService;
class Platform;

// Builds the service graph the application's ADB work goes through: AdbService owns a
// ForwardingAdbClient, which owns a DesktopAdbClient, which owns its own AdbBinaryManager;
// AdbService also owns an ApkInspector reading with `readZipEntry`. Only creates objects:
// nothing runs yet. A chosen ADB is what the manager starts with instead of searching.
std::unique_ptr<AdbService> buildServices(Platform& platform, ZipEntryReader readZipEntry,
                                          std::optional<QString> chosenAdb = std::nullopt);

// Asks the service to dispose of what it holds; nobody awaits the outcome.
void disposeServices(AdbService& service);
