#pragma once

#include <QAbstractButton>
#include <QTemporaryDir>
#include <memory>

#include "fake_adb.h"
#include "fake_platform.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/navigator/screen_stack.h"
#include "ui/selection/device_selection_screen.h"
#include "ui_test_support.h"
#include "wait_for.h"

// The selection screen on an AppState whose only ADB is a fake one that the search path finds.
// `adbFound` answers each search for ADB in turn (the services' search first); without an
// answer left, ADB is found.
class SelectionRig : public ThemedTest {
protected:
    SelectionRig() {
        platform.findAdbOnSearchPath(adb.path(), support.path(),
                                     [this] { return adbFound.isEmpty() || adbFound.takeFirst(); });
    }

    static QByteArray listing(const QByteArray& lines) {
        return "List of devices attached\n" + lines;
    }
    void list(const QByteArray& lines, std::chrono::milliseconds delay = {}) {
        adb.on({QStringLiteral("devices")}, {.stdOut = listing(lines), .delay = delay});
    }

    void makeState(std::optional<QSslConfiguration> tls = std::nullopt,
                   QUrl location = closedRepository()) {
        state = makeTestAppState(platform, std::move(location), std::move(tls));
    }

    // Opens the screen on a window of the program's size.
    DeviceSelectionScreen& open() {
        if (!state) makeState();
        stack = std::make_unique<ScreenStack>();
        stack->resize(1280, 720);
        screen = new DeviceSelectionScreen(*state);
        stack->push(screen);
        stack->show();
        return *screen;
    }

    bool settled() const {
        return !state->devicesCell.current().computing && !state->adbPathCell.current().computing;
    }

    int invocationsOf(const QString& command) const {
        int count = 0;
        for (const QStringList& args : adb.invocations()) count += args.value(0) == command;
        return count;
    }

    void TearDown() override {
        // Every fake adb run started by the test ends before its folder goes.
        if (state) {
            EXPECT_TRUE(waitUntil([this] { return settled(); }));
        }
        stack.reset();
        state.reset();
    }

    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform platform;
    QList<bool> adbFound;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ScreenStack> stack;
    DeviceSelectionScreen* screen = nullptr;
};
