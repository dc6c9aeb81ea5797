#pragma once

#include <QString>

// The release the update endpoint announces; `updateAvailable` is set only on the copy the
// check returns for a newer release.
struct UpdateInfo {
    QString version;
    QString downloadUrl;
    QString releaseNotes;
    bool updateAvailable = false;

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
