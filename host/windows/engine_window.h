#pragma once

#include <memory>

#include "engine_project.h"
#include "win32_window.h"
#include "zentrova_engine.h"

// The program's window: hosts the engine's view as its only child and shows itself when the
// engine has produced its first frame.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam,
                           LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    struct ControllerDeleter {
        void operator()(ZentrovaViewController* controller) const {
            ZentrovaViewControllerDestroy(controller);
        }
    };

    void registerPlugins() const;
    static void showOnFirstFrame(void* window);

    EngineProject m_project;
    // Owns the engine; destroying it destroys the engine.
    std::unique_ptr<ZentrovaViewController, ControllerDeleter> m_controller;
};
