// zentrova_connect for Linux and macOS: the same start-up as the Windows host, through the
// same engine interface. The window is the engine's view; it is shown once the first frame is
// ready, so it never flashes empty.
#include <cstdlib>
#include <vector>

#include "zentrova_engine.h"

namespace {

constexpr int windowX = 10;
constexpr int windowY = 10;
constexpr int windowWidth = 1280;
constexpr int windowHeight = 720;

void showWindow(void* view) { ZentrovaViewShow(static_cast<ZentrovaView*>(view)); }

}  // namespace

int main(int argc, char** argv) {
    // Relative to the folder of the program file; the engine resolves them.
    std::vector<const char*> arguments(argv + 1, argv + argc);
    const ZentrovaEngineProperties properties{"data/assets", "data/icudtl.dat", "data/app.so",
                                              int(arguments.size()), arguments.data()};

    ZentrovaEngine* engine = ZentrovaEngineCreate(&properties);
    if (!engine) return EXIT_FAILURE;
    ZentrovaViewController* controller =
        ZentrovaViewControllerCreate(windowWidth, windowHeight, engine);
    if (!controller) return EXIT_FAILURE;

    ZentrovaView* view = ZentrovaViewControllerGetView(controller);
    ZentrovaViewSetTitle(view, "ZENTROVA MDM");
    ZentrovaViewSetFrame(view, windowX, windowY, windowWidth, windowHeight);
    ZentrovaEngineSetNextFrameCallback(engine, showWindow, view);
    ZentrovaViewControllerForceRedraw(controller);

    ZentrovaViewRunUntilClosed(view);
    ZentrovaViewControllerDestroy(controller);
    return EXIT_SUCCESS;
}
