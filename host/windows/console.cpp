/*
 * Attaches to the parent's console and leaves the streams as they are, or under a debugger
 * allocates one and reopens stdout and stderr on it.
 */
#include "console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

#include "zentrova_engine.h"

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) return;
    if (!AllocConsole()) return;
    FILE* stream = nullptr;
    _wfreopen_s(&stream, L"CONOUT$", L"w", stdout);
    _wfreopen_s(&stream, L"CONOUT$", L"w", stderr);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
    ZentrovaDesktopResyncOutputStreams();
}
