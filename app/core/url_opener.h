#pragma once

#include <QUrl>

// Opens links in an application outside the tool: the web browser for web links, the file
// manager for folders. The window puts the desktop's opener in place; a program without a
// desktop (the command line) has none.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether some application of the system can open `url`.
    virtual bool canOpen(const QUrl& url) const = 0;
    // Opens `url` in that application; false when it could not.
    virtual bool open(const QUrl& url) = 0;
};
