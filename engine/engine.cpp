// The embedding library on Qt: the engine is the QApplication, the view a top-level widget that
// holds the application module's root widget.
#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zentrova_engine.h"
#include "zentrova_module.h"

namespace {

void reportFailure(const QString& text) {
    std::fprintf(stderr, "zentrova_engine: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

}  // namespace

struct ZentrovaEngine {
    explicit ZentrovaEngine(const ZentrovaEngineProperties& properties)
        : assetsPath(properties.assets_path ? properties.assets_path : ""),
          modulePath(properties.module_path ? properties.module_path : "") {
        for (int i = 0; i < properties.entrypoint_argc; ++i) {
            const char* argument = properties.entrypoint_argv[i];
            entryArguments.emplace_back(argument ? argument : "");
        }
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
    }

    // Relative paths name places beside the program file, whatever the current directory.
    QString resolve(const std::string& path) const {
        return QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QString::fromStdString(path));
    }

    void frameProduced() {
        if (!nextFrame) return;
        // Runs once: a callback that sets a new one is not cleared by this call.
        const ZentrovaFrameCallback callback = std::exchange(nextFrame, nullptr);
        callback(std::exchange(nextFrameData, nullptr));
    }

    std::string assetsPath;
    std::string modulePath;
    std::vector<std::string> entryArguments;
    ZentrovaFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;

    // Qt reads the program name only; the entry arguments belong to the module.
    char programName[17] = "zentrova_connect";
    char* qtArgv[2] = {programName, nullptr};
    int qtArgc = 1;
    std::unique_ptr<QApplication> application;
};

namespace {

// The view's window. Its first painted frame, or the frame forced while it is hidden, is
// reported to the engine.
class EngineView final : public QWidget {
public:
    EngineView(QWidget* content, ZentrovaEngine& engine) : m_engine(engine) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setWindowTitle(content->windowTitle());
    }

    void renderHidden() {
        // Rendering polishes and lays out the whole tree and draws every widget once, so that
        // showing the window afterwards paints at once.
        grab();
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

}  // namespace

struct ZentrovaView {
    std::unique_ptr<EngineView> window;
};

struct ZentrovaViewController {
    std::unique_ptr<ZentrovaEngine> engine;
    ZentrovaView view;
};

namespace {

QWidget* loadModuleContent(ZentrovaEngine& engine) {
    QLibrary module(engine.resolve(engine.modulePath));
    // The module stays loaded for the rest of the process: its widgets and code live on.
    if (!module.load()) {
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
    if (QCoreApplication::instance()) {
        reportFailure(QStringLiteral("an engine is already running in this process"));
        return nullptr;
    }
    return new ZentrovaEngine(*properties);
}

void ZentrovaEngineSetNextFrameCallback(ZentrovaEngine* engine, ZentrovaFrameCallback callback,
                                        void* user_data) {
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

ZentrovaViewController* ZentrovaViewControllerCreate(int width, int height,
                                                     ZentrovaEngine* engine) {
    auto controller = std::make_unique<ZentrovaViewController>();
    controller->engine.reset(engine);
    if (!engine) return nullptr;
    QWidget* content = loadModuleContent(*engine);
    if (!content) return nullptr;
    controller->view.window = std::make_unique<EngineView>(content, *engine);
    controller->view.window->resize(width, height);
    return controller.release();
}

void ZentrovaViewControllerDestroy(ZentrovaViewController* controller) {
    if (!controller) return;
    // The view goes before the engine (the QApplication) it lives in.
    controller->view.window.reset();
    delete controller;
}

ZentrovaView* ZentrovaViewControllerGetView(ZentrovaViewController* controller) {
    return &controller->view;
}

void ZentrovaViewControllerForceRedraw(ZentrovaViewController* controller) {
    QPointer<EngineView> window = controller->view.window.get();
    QTimer::singleShot(0, window, [window] { window->renderHidden(); });
}

void ZentrovaViewSetTitle(ZentrovaView* view, const char* title_utf8) {
    view->window->setWindowTitle(QString::fromUtf8(title_utf8));
}

void ZentrovaViewSetFrame(ZentrovaView* view, int x, int y, int width, int height) {
    view->window->setGeometry(x, y, width, height);
}

void ZentrovaViewShow(ZentrovaView* view) { view->window->showNormal(); }

int ZentrovaViewRunUntilClosed(ZentrovaView*) {
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

}  // extern "C"
