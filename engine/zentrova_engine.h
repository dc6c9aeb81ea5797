/* The embedding library's C interface, called by the hosts (one per operating system).
 *
 * A host builds the engine from the three paths of its deployment (relative paths mean the
 * folder of the program file, not the current directory), creates a view controller (which
 * loads the application module and owns the engine), sets a next-frame callback, forces the
 * first frame and shows its window from that callback. All calls come from the main thread.
 */
#ifndef ZENTROVA_ENGINE_H
#define ZENTROVA_ENGINE_H

#if defined(_WIN32)
#include <windows.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZENTROVA_ENGINE_API __declspec(dllimport)
#else
#define ZENTROVA_ENGINE_API __attribute__((visibility("default")))
#endif
#ifdef ZENTROVA_ENGINE_BUILD
#undef ZENTROVA_ENGINE_API
#if defined(_WIN32)
#define ZENTROVA_ENGINE_API __declspec(dllexport)
#else
#define ZENTROVA_ENGINE_API __attribute__((visibility("default")))
#endif
#endif

typedef struct ZentrovaEngine ZentrovaEngine;
typedef struct ZentrovaViewController ZentrovaViewController;
typedef struct ZentrovaView ZentrovaView;

typedef struct {
    /* The asset folder, e.g. "data/assets". */
    const char* assets_path;
    /* The Unicode data file. Accepted for the hosts' sake and unused: Qt carries its own
     * Unicode tables. */
    const char* icu_data_path;
    /* The application module, e.g. "data/app.so". */
    const char* module_path;
    /* Arguments handed to the module's entry, in UTF-8. */
    int entrypoint_argc;
    const char** entrypoint_argv;
} ZentrovaEngineProperties;

typedef void (*ZentrovaFrameCallback)(void* user_data);

/* Starts the UI toolkit. Returns NULL on failure, with a line on standard error. */
ZENTROVA_ENGINE_API ZentrovaEngine* ZentrovaEngineCreate(
    const ZentrovaEngineProperties* properties);

/* Runs `callback` once, when the view has produced its first frame. */
ZENTROVA_ENGINE_API void ZentrovaEngineSetNextFrameCallback(ZentrovaEngine* engine,
                                                            ZentrovaFrameCallback callback,
                                                            void* user_data);

/* Loads the application module and builds its content in a view of the given size (logical
 * pixels; physical pixels on Windows). Ownership of `engine` passes to the controller, also on failure. Returns NULL, with
 * a line on standard error, when the module cannot be loaded or its entry fails. */
ZENTROVA_ENGINE_API ZentrovaViewController* ZentrovaViewControllerCreate(int width, int height,
                                                                         ZentrovaEngine* engine);

/* Destroys the controller, the view and the engine. */
ZENTROVA_ENGINE_API void ZentrovaViewControllerDestroy(ZentrovaViewController* controller);

ZENTROVA_ENGINE_API ZentrovaView* ZentrovaViewControllerGetView(ZentrovaViewController* controller);

/* Produces a frame even while the view is hidden. */
ZENTROVA_ENGINE_API void ZentrovaViewControllerForceRedraw(ZentrovaViewController* controller);

/* Top-level window of the view, for hosts without a native window of their own (Linux, macOS). */
ZENTROVA_ENGINE_API void ZentrovaViewSetTitle(ZentrovaView* view, const char* title_utf8);
ZENTROVA_ENGINE_API void ZentrovaViewSetFrame(ZentrovaView* view, int x, int y, int width,
                                              int height);
ZENTROVA_ENGINE_API void ZentrovaViewShow(ZentrovaView* view);

/* Runs the event loop until the view's window is closed. Returns the loop's exit code. */
ZENTROVA_ENGINE_API int ZentrovaViewRunUntilClosed(ZentrovaView* view);

#if defined(_WIN32)
/* The Windows side: the host owns the top-level window and its message loop; the view is a child
 * window it embeds. Sizes are physical pixels. */

typedef struct ZentrovaPluginRegistrar ZentrovaPluginRegistrar;

/* The engine the controller owns. */
ZENTROVA_ENGINE_API ZentrovaEngine* ZentrovaViewControllerGetEngine(
    ZentrovaViewController* controller);

/* The view's window, to be made a child of the host's window. */
ZENTROVA_ENGINE_API HWND ZentrovaViewGetHwnd(ZentrovaView* view);

/* The registrar a native plug-in registers itself with, by the plug-in's name. */
ZENTROVA_ENGINE_API ZentrovaPluginRegistrar* ZentrovaEngineGetRegistrarForPlugin(
    ZentrovaEngine* engine, const char* plugin_name);

/* The URL opener plug-in: links open in the system's browser. */
#define ZENTROVA_URL_OPENER_PLUGIN_NAME "UrlOpenerPlugin"
ZENTROVA_ENGINE_API void ZentrovaUrlOpenerPluginRegisterWithRegistrar(
    ZentrovaPluginRegistrar* registrar);

/* Offers a message of the host's top-level window to the engine and its plug-ins. Returns
 * nonzero, with the answer in `result`, when one of them handled it. */
ZENTROVA_ENGINE_API int ZentrovaViewControllerHandleTopLevelWindowProc(
    ZentrovaViewController* controller, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
    LRESULT* result);

/* Picks up fonts installed or removed since the engine started. */
ZENTROVA_ENGINE_API void ZentrovaEngineReloadSystemFonts(ZentrovaEngine* engine);

/* Dots per inch of a monitor (96 = 100 %). */
ZENTROVA_ENGINE_API UINT ZentrovaDesktopGetDpiForMonitor(HMONITOR monitor);

/* Points the library's own output at the standard streams after the host reopened them. */
ZENTROVA_ENGINE_API void ZentrovaDesktopResyncOutputStreams(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZENTROVA_ENGINE_H */
