#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "provisioning/zip_entry_reader.h"

// Reads the package name an APK declares, without Android tooling: the APK is opened as a ZIP
// archive and just enough of its compiled manifest is decoded to find the `package` attribute
// of the `manifest` element.
class ApkInspector {
public:
    explicit ApkInspector(ZipEntryReader readEntry);

    // Nothing when the file is missing, is not a ZIP archive, or has no usable manifest.
    // Raises AppError when the file cannot be read or the archive is damaged, and
    // std::out_of_range when the manifest's string pool header runs past its data.
    QCoro::Task<std::optional<QString>> readPackageName(QString path) const;

private:
    ZipEntryReader m_readEntry;
};
