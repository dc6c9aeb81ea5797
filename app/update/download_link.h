#pragma once

#include <QString>

#include "update/update_info.h"

class Platform;

// Whether `link` is an absolute https link on `updateHost` or one of its subdomains. Only such
// a link locks the tool or reaches the browser.
bool isTrustedDownloadLink(const QString& link, const QString& updateHost);

// Opens the release's download link in the system's browser when it passes the link test and
// the platform can open it; otherwise, and when opening fails, nothing happens.
void openDownloadUrl(Platform& platform, const QString& updateHost, const UpdateInfo& release);
