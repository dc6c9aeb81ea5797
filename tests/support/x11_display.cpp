/*
 * Runs a virtual X server and watches a display as an outside client would. `XvfbServer` sets its
 * display name once the server has accepted a connection. `X11Observer` keeps one Xlib connection,
 * through which it follows newly mapped windows, asks them to close, and reads pixels and
 * selections. Its methods share that connection's event queue, so an event taken by one is gone
 * for the others.
 */
#include "x11_display.h"

#include <cstdio>

#include "wait_for.h"

// Xlib's macros (Status, None, Bool) break Qt headers included after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// `m_display` is set only when the server runs and accepts a client; a failed start or a timeout
// leaves it unset. A 1280 by 720 screen is passed as `1280x720x24`, and the pixel readers below
// rely on that depth.
XvfbServer::XvfbServer(QSize screen) {
    // -displayfd picks a free display and writes its number on the given descriptor;
    // -noreset keeps the server accepting clients when its last client leaves.
    m_process.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    // Collected up to the line end, since the output may come in pieces: `9` followed by `9` and a
    // line end is display 99, not 9.
    QByteArray number;
    const auto numbered = [&] {
        number += m_process.readAllStandardOutput();
        // A server that has ended will write no number, so waiting on would just use up the
        // deadline.
        return number.contains('\n') || m_process.state() == QProcess::NotRunning;
    };
    if (!waitUntil(numbered) || !number.contains('\n')) return;
    // The number can come before the server accepts clients; it is ready once one connects.
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    const auto accepts = [&] {
        Display* client = XOpenDisplay(display.toLatin1().constData());
        if (client) XCloseDisplay(client);
        return client || m_process.state() != QProcess::Running;
    };
    // The state is looked at again because `accepts` also ends the wait when the server has
    // stopped.
    if (waitUntil(accepts) && m_process.state() == QProcess::Running) m_display = display;
}

XvfbServer::~XvfbServer() {
    // A polite end rather than a kill, so that the server can remove its lock file and socket.
    m_process.terminate();
    m_process.waitForFinished(5000);
}

// Defined here, so the observer's constructor and destructor must stay below it: the unique_ptr
// needs the complete type to delete it.
struct X11Observer::Connection {
    Display* display = nullptr;
    ::Window requestor = 0;  // receives selection contents
    // MapNotify events taken from the queue so far, by either method that reads them.
    int mapped = 0;
    std::optional<X11Observer::Window> lastMatch;
};

namespace {

// A window the observer looks at may be gone by the time the server reads the request (Wine
// makes and drops short-lived windows of its own): that request fails, and the observer goes on.
// Xlib's own handler would end the test program.
int ignoreVanishedWindows(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch) {
        return 0;
    }
    // Other errors are printed and do not end the test either; Xlib ignores the value returned.
    std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
    return 0;
}

}  // namespace

X11Observer::X11Observer(const QString& display) : m_connection(std::make_unique<Connection>()) {
    // The handler holds for the whole process, not for this connection alone.
    XSetErrorHandler(ignoreVanishedWindows);
    m_connection->display = XOpenDisplay(display.toLatin1().constData());
    if (!m_connection->display) return;
    // Reports windows mapped directly under the root from now on; those mapped earlier are not
    // announced.
    XSelectInput(m_connection->display, DefaultRootWindow(m_connection->display),
                 SubstructureNotifyMask);
    // Waits until the server has handled the request, so that a program started after this
    // constructor cannot map a window unnoticed.
    XSync(m_connection->display, False);
}

X11Observer::~X11Observer() {
    if (m_connection->display) XCloseDisplay(m_connection->display);  // and the requestor
}

// The other methods hand the display to Xlib without checking it, so a test asks this first.
bool X11Observer::connected() const { return m_connection->display != nullptr; }

namespace {

QString titleOf(Display* display, ::Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    // The length is in units of four bytes, so up to 4096 bytes of title are read. A window
    // without this property, or one already gone, gives an empty title.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    }
    if (data) XFree(data);
    return title;
}

QRect geometryOf(Display* display, ::Window window) {
    // Zeroed, so that a window already gone gives an empty rectangle.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

}  // namespace

std::optional<X11Observer::Window> X11Observer::waitForMappedWindow(
    const QString& title, std::chrono::milliseconds limit,
    const std::function<bool()>& stillWaiting) {
    Display* display = m_connection->display;
    std::optional<Window> found;
    const auto mappedOrGivenUp = [&] {
        // Stops at the first match and leaves later events in the queue for the next call.
        while (!found && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            ++m_connection->mapped;
            const ::Window window = event.xmap.window;
            // The title is read once, when the event is handled; a window that gets its title
            // later is not matched.
            if (titleOf(display, window) == title) {
                found = Window{window, title, geometryOf(display, window)};
            }
        }
        return found || !stillWaiting();
    };
    // The result is not used, because the wait also succeeds when `stillWaiting` gives up; `found`
    // tells the two apart.
    waitUntil(mappedOrGivenUp, limit);
    return found;
}

int X11Observer::mappedWindowCount() {
    Display* display = m_connection->display;
    // Fetches what the server has already sent. With two windows counted earlier and one event
    // still queued, the result is 3. The events are used up here, so a later `waitForMappedWindow`
    // does not see those windows.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) ++m_connection->mapped;
    }
    return m_connection->mapped;
}

void X11Observer::requestClose(const Window& window) {
    Display* display = m_connection->display;
    XEvent event{};
    // The message a window manager sends when the close button is pressed. The program decides
    // what to do with it, and this call does not wait for that.
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    XFlush(display);
}

QImage X11Observer::capture(const Window& window) {
    Display* display = m_connection->display;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window.id, &attributes)) return {};
    // The server refuses a window that is not viewable; the error handler lets that pass, and the
    // null image below ends the capture.
    XImage* image = XGetImage(display, window.id, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage result(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Takes channels of eight bits at bits 16, 8 and 0: a pixel of 0x112233 gives 0x11,
            // 0x22 and 0x33.
            line[x] = qRgb(int((pixel & image->red_mask) >> 16),
                           int((pixel & image->green_mask) >> 8), int(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return result;
}

std::optional<quint32> X11Observer::screenPixel(QPoint at) {
    Display* display = m_connection->display;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    // A point outside the screen is refused by the server and gives nothing.
    if (!image) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return quint32(pixel & 0xFFFFFF);  // a 24-bit TrueColor screen
}

std::optional<QString> X11Observer::selectionText(const char* name,
                                                  std::chrono::milliseconds limit) {
    Display* display = m_connection->display;
    // Made once and kept for later calls. It is never mapped, so it does not add to the count of
    // mapped windows.
    if (!m_connection->requestor) {
        m_connection->requestor =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    const ::Window requestor = m_connection->requestor;
    const Atom selection = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom target = XInternAtom(display, "ZENTROVA_TEST_PASTE", False);
    // Asks the selection's owner to store the text as UTF-8 in the `target` property of the
    // requestor window, then to announce it with SelectionNotify.
    XConvertSelection(display, selection, utf8, target, requestor, CurrentTime);
    XFlush(display);
    XEvent event;
    const auto answered = [&] {
        // Takes just this answer from the queue and leaves MapNotify events for the window
        // methods. It does not block, so Qt events are handled between looks and an owner inside
        // the test program can answer too.
        return XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event) != False;
    };
    if (!waitUntil(answered, limit)) return std::nullopt;
    if (event.xselection.property == 0) return std::nullopt;  // no owner, or it refused
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<QString> text;
    // Reads at most 4 MiB (1 << 20 units of four bytes). True deletes the property once it is read
    // to its end, so the next request does not find old text.
    if (XGetWindowProperty(display, requestor, target, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    }
    if (data) XFree(data);
    return text;
}
