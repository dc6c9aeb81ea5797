// zentrova_connect.exe: opens the window, starts the engine with the application module and
// runs the message loop until the window is closed.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>

#include "console.h"
#include "engine_project.h"
#include "engine_window.h"
#include "utf8.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.setEntryArguments(commandLineArguments());

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->create(L"ZENTROVA MDM", {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
