#pragma once

#include "core/url_opener.h"

// The desktop's way of opening links: the system's default application for the link's scheme,
// reached through the running window's toolkit.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};
