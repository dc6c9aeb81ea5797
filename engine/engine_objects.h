// The engine library's objects behind its C handles, shared by the platform sides.
#pragma once

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zentrova_engine.h"

inline void reportFailure(const QString& text) {
    std::fprintf(stderr, "zentrova_engine: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <QDBusConnection>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// The folder of the running program file, known before the toolkit starts; empty where the
// system does not tell.
inline QString programFolder() {
#if defined(_WIN32)
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    if (length == 0 || length == std::size(path)) return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    return program.exists() ? QFileInfo(program.symLinkTarget()).absolutePath() : QString();
#endif
}

// Reads the system's font configuration: its files and its font caches. A process reads it once,
// on first use; read on the module's loading thread while the toolkit starts, it is ready when
// the module registers its first font, which would otherwise wait for it on the window's thread.
inline void readFontConfiguration() {
#if defined(__linux__)
    FcInit();
#endif
}

#if defined(_WIN32)
struct ZentrovaPluginRegistrar {
    std::string pluginName;
};
#endif

struct ZentrovaEngine {
    explicit ZentrovaEngine(const ZentrovaEngineProperties& properties)
        : assetsPath(properties.assets_path ? properties.assets_path : ""),
          modulePath(properties.module_path ? properties.module_path : ""),
          folder(programFolder()) {
        for (int i = 0; i < properties.entrypoint_argc; ++i) {
            const char* argument = properties.entrypoint_argv[i];
            entryArguments.emplace_back(argument ? argument : "");
        }
        // The module and the libraries it needs load on a second thread while the toolkit
        // starts on this one: both take tens of milliseconds, and the first frame waits for both.
        // Where the folder is known only to the toolkit, the load starts after it.
        if (!folder.isEmpty()) startLoadingModule();
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
        if (folder.isEmpty()) {
            folder = QCoreApplication::applicationDirPath();
            startLoadingModule();
        }
    }

    ~ZentrovaEngine() {
        if (moduleLoading.joinable()) moduleLoading.join();
        if (sessionBusConnecting.joinable()) sessionBusConnecting.join();
    }

    // Relative paths name places beside the program file, whatever the current directory.
    QString resolve(const std::string& path) const {
        return QDir(folder).absoluteFilePath(
            QDir::fromNativeSeparators(QString::fromStdString(path)));
    }

    // The module once the load started with the engine has ended; loaded unless it failed. It
    // stays loaded for the rest of the process: its widgets and code live on.
    QLibrary& loadedModule() {
        if (moduleLoading.joinable()) moduleLoading.join();
        return module;
    }

    void startLoadingModule() {
        module.setFileName(resolve(modulePath));
        moduleLoading = std::thread([this] {
            module.load();
            readFontConfiguration();
        });
    }

    // The first accessible name the module gives starts the accessibility bridge, which waits
    // for the session bus; without a bus that wait is a failed attempt to start one. Asking on
    // a second thread while the module builds its content leaves the bridge the answer. Qt
    // keeps the session bus connection, made or not, for the whole process. Started only for a
    // module that is about to run, so that a failed start never waits for the bus on its way
    // out.
    void startConnectingToSessionBus() {
#if defined(__linux__)
        sessionBusConnecting = std::thread([] { QDBusConnection::sessionBus(); });
#endif
    }

    void frameProduced() {
        if (!nextFrame) return;
        // Runs once: a callback that sets a new one is not cleared by this call.
        const ZentrovaFrameCallback callback = std::exchange(nextFrame, nullptr);
        callback(std::exchange(nextFrameData, nullptr));
    }

    std::string assetsPath;
    std::string modulePath;
    QString folder;
    QLibrary module;
    std::thread moduleLoading;
    std::thread sessionBusConnecting;
    std::vector<std::string> entryArguments;
    ZentrovaFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;

    // Qt reads the program name only; the entry arguments belong to the module.
    char programName[17] = "zentrova_connect";
    char* qtArgv[2] = {programName, nullptr};
    int qtArgc = 1;
    std::unique_ptr<QApplication> application;
#if defined(_WIN32)
    std::vector<std::unique_ptr<ZentrovaPluginRegistrar>> registrars;
#endif
};

// Maps the pages of the window's drawing buffer before its first paint. The buffer is fresh
// memory shared with the display server; painting into it page by page takes one fault per
// page, which on a virtual machine costs more than the painting itself. One request for all
// pages costs a fraction of that. Elsewhere, or where the system cannot, the paint maps them.
inline void mapDrawingBuffer(QWidget& window) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    window.winId();  // the native window, and with it the buffer's owner
    QBackingStore* store = window.backingStore();
    if (!store) return;
    store->resize(window.size());
    const QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return;
    const auto* buffer = static_cast<const QImage*>(device);
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(buffer->constBits());
    const quintptr start = first & ~(pageSize - 1);
    madvise(reinterpret_cast<void*>(start), first + quintptr(buffer->sizeInBytes()) - start,
            MADV_POPULATE_WRITE);
#else
    Q_UNUSED(window);
#endif
}

// The view's window. Its first painted frame, or the first frame prepared while it is hidden,
// is reported to the engine.
class EngineView final : public QWidget {
public:
    EngineView(QWidget* content, ZentrovaEngine& engine) : m_engine(engine) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setWindowTitle(content->windowTitle());
    }

    // The first frame while hidden: the whole tree polished and laid out and the drawing buffer
    // mapped, so that showing the window paints its content at once. Drawing it into an image
    // beforehand only painted every widget twice: the window's own first paint after showing
    // cannot be skipped.
    void prepareFirstFrame() {
        mapDrawingBuffer(*this);
        ensurePolished();
        if (layout()) layout()->activate();
        m_engine.frameProduced();
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint) {
            // Children paint in the same pass; report once it is over.
            QTimer::singleShot(0, this, [this] { m_engine.frameProduced(); });
        }
        return handled;
    }

private:
    ZentrovaEngine& m_engine;
};

#if defined(_WIN32)
// A hidden native window of the engine's that the view is created in, as Qt supports a parent it
// does not own (a foreign window); the host then adopts the view, a child window from the start,
// into its own window.
class ParkingWindow {
public:
    explicit ParkingWindow(QSize size)
        : m_handle(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, size.width(), size.height(),
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)),
          m_window(QWindow::fromWinId(WId(m_handle))) {}
    ~ParkingWindow() {
        m_window.reset();
        if (m_handle) DestroyWindow(m_handle);
    }
    ParkingWindow(const ParkingWindow&) = delete;
    ParkingWindow& operator=(const ParkingWindow&) = delete;

    QWindow* window() const { return m_window.get(); }

private:
    HWND m_handle;
    std::unique_ptr<QWindow> m_window;
};
#endif

struct ZentrovaView {
#if defined(_WIN32)
    // Goes after the view it held.
    std::unique_ptr<ParkingWindow> parking;
#endif
    std::unique_ptr<EngineView> window;
};

// The view's size in the toolkit's pixels from the host's: on Windows the host counts physical
// pixels, elsewhere the toolkit's own.
inline QSize viewSize(int width, int height) {
#if defined(_WIN32)
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return (QSizeF(width, height) / ratio).toSize();
#else
    return {width, height};
#endif
}

struct ZentrovaViewController {
    std::unique_ptr<ZentrovaEngine> engine;
    ZentrovaView view;
};
