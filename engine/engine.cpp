// The embedding library on Qt: the engine is the QApplication, the view a top-level widget that
// holds the application module's root widget.
#include <QDir>
#include <QLibrary>
#include <QPointer>

#include "engine_objects.h"
#include "zentrova_module.h"

namespace {

QWidget* loadModuleContent(ZentrovaEngine& engine) {
    // Waits for the loading thread to end, so the checks below see the final result of the load.
    QLibrary& module = engine.loadedModule();
    if (!module.isLoaded()) {
        reportFailure(QStringLiteral("cannot load the application module: ") +
                      module.errorString());
        return nullptr;
    }
    const auto entry =
        reinterpret_cast<ZentrovaModuleEntry>(module.resolve(ZENTROVA_MODULE_ENTRY_NAME));
    if (!entry) {
        reportFailure(QStringLiteral("the application module has no entry: ") +
                      module.errorString());
        return nullptr;
    }
    engine.startConnectingToSessionBus();
    // Kept in a named variable because the context holds a bare pointer into it. This array and
    // argv end with this function, so the entry must copy what it wants to keep of them.
    const QByteArray assets = engine.resolve(engine.assetsPath).toUtf8();
    std::vector<const char*> argv;
    for (const std::string& argument : engine.entryArguments) argv.push_back(argument.c_str());
    const ZentrovaModuleContext context{assets.constData(), int(argv.size()), argv.data()};
    auto* content = static_cast<QWidget*>(entry(&context));
    if (!content) reportFailure(QStringLiteral("the application module's entry failed"));
    return content;
}

}  // namespace

extern "C" {

ZentrovaEngine* ZentrovaEngineCreate(const ZentrovaEngineProperties* properties) {
    if (!properties) {
        reportFailure(QStringLiteral("no engine properties"));
        return nullptr;
    }
    // Qt allows one application object per process, and the engine creates its own, so an existing
    // one rules out a new engine.
    if (QCoreApplication::instance()) {
        reportFailure(QStringLiteral("an engine is already running in this process"));
        return nullptr;
    }
    return new ZentrovaEngine(*properties);
}

// Replaces a callback that has not run yet; null removes it.
void ZentrovaEngineSetNextFrameCallback(ZentrovaEngine* engine, ZentrovaFrameCallback callback,
                                        void* user_data) {
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

ZentrovaViewController* ZentrovaViewControllerCreate(int width, int height,
                                                     ZentrovaEngine* engine) {
    auto controller = std::make_unique<ZentrovaViewController>();
    // The controller owns the engine from here on, even on failure: when the module does not load,
    // the engine is destroyed before null is returned, and the caller must not use it again.
    controller->engine.reset(engine);
    if (!engine) return nullptr;
    QWidget* content = loadModuleContent(*engine);
    if (!content) return nullptr;
    // The view's layout makes the content a child of the view, which then deletes it.
    controller->view.window = std::make_unique<EngineView>(content, *engine);
    controller->view.window->resize(viewSize(width, height));
    return controller.release();
}

void ZentrovaViewControllerDestroy(ZentrovaViewController* controller) {
    if (!controller) return;
    // The view goes before the engine (the QApplication) it lives in.
    controller->view.window.reset();
    delete controller;
}

ZentrovaView* ZentrovaViewControllerGetView(ZentrovaViewController* controller) {
    // Part of the controller, so it is valid until the controller is destroyed and is not freed
    // separately.
    return &controller->view;
}

void ZentrovaViewControllerForceRedraw(ZentrovaViewController* controller) {
    QPointer<EngineView> window = controller->view.window.get();
    // Runs from the event loop after this call has returned, and is dropped if the window is gone
    // by then. It prepares the layout and buffer and reports a frame, but paints nothing itself.
    QTimer::singleShot(0, window, [window] { window->prepareFirstFrame(); });
}

void ZentrovaViewSetTitle(ZentrovaView* view, const char* title_utf8) {
    view->window->setWindowTitle(QString::fromUtf8(title_utf8));
}

void ZentrovaViewSetFrame(ZentrovaView* view, int x, int y, int width, int height) {
    view->window->setGeometry(x, y, width, height);
}

void ZentrovaViewShow(ZentrovaView* view) { view->window->showNormal(); }

// The view argument is not used: the loop ends when the application's last window closes, and its
// exit code is returned.
int ZentrovaViewRunUntilClosed(ZentrovaView*) {
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

}  // extern "C"
