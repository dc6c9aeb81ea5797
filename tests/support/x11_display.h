#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A private X server for tests that start the real program: Xvfb on a free display number.
class XvfbServer {
public:
    explicit XvfbServer(QSize screen = QSize(1920, 1080));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server could not be started.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// A client of that server that watches top-level windows being mapped, from the moment it is
// created, and can ask one of them to close as a window manager would.
class X11Observer {
public:
    struct Window {
        unsigned long id;
        QString title;
        QRect geometry;
    };

    explicit X11Observer(const QString& display);
    ~X11Observer();
    X11Observer(const X11Observer&) = delete;
    X11Observer& operator=(const X11Observer&) = delete;

    bool connected() const;
    // Waits for a top-level window titled `title` to be mapped; gives up when `stillWaiting`
    // says so (for example: the program ended) or after `limit`.
    std::optional<Window> waitForMappedWindow(const QString& title, std::chrono::milliseconds limit,
                                              const std::function<bool()>& stillWaiting);
    // Every top-level window mapped so far.
    int mappedWindowCount();
    // Sends WM_DELETE_WINDOW, the request of a window's close button.
    void requestClose(const Window& window);
    // What the window shows now, as the X server holds it.
    QImage capture(const Window& window);
    // The colour the screen shows at `at` now (0xRRGGBB), read back from the server.
    std::optional<quint32> screenPixel(QPoint at);
    // The text of the X selection `name` ("CLIPBOARD", "PRIMARY"), asked of its owner as a
    // pasting program would; nothing when nobody owns it or the owner does not answer in time.
    std::optional<QString> selectionText(const char* name, std::chrono::milliseconds limit);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
