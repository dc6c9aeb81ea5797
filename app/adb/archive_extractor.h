#pragma once

#include <QString>

#include "core/platform.h"

// Unpacks a ZIP archive file into a folder, entry by entry in the archive's order. Entries
// whose names would land outside the folder are skipped; files already there are replaced.
// On Linux and macOS the unix modes stored in the archive are applied, so that executables
// stay executable.
class ArchiveExtractor {
public:
    explicit ArchiveExtractor(OperatingSystem os) : m_os(os) {}

    // Raises AppError when the archive cannot be decoded or an entry cannot be written; what
    // was written before stays.
    void extract(const QString& archivePath, const QString& targetFolder) const;

    // False for absolute names, names with a ".." part and, on Windows, names with a drive
    // letter. Backslashes count as separators on every system.
    static bool staysInside(const QString& entryName, OperatingSystem os);

private:
    OperatingSystem m_os;
};
