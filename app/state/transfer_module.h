#pragma once

#include <QString>

#include "state/transfer_kit.h"

// The transfer module (data/transfer.so): the transfer kit built apart from the application
// module, so that the window's process starts without the network and ZIP libraries and loads
// them when a download or an APK read first needs them.

// The module's entry: its kit, writing its diagnostic log entries through `log`.
using TransferModuleEntry = const TransferKit* (*)(void (*log)(const QString& text));
#define ZENTROVA_TRANSFER_ENTRY_NAME "zentrova_transfer_kit"

// A kit whose services load the module at `path` on first use. A module that cannot be loaded
// raises AppError from the use that needed it.
TransferKit moduleTransferKit(QString path);
