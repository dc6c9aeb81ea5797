#pragma once

#include <QFile>
#include <optional>

#include "bundle_rig.h"
#include "fake_adb.h"
#include "record_file.h"
#include "ui_test_support.h"

// The shipped program driven as a technician drives it, with a FakeAdb first on its PATH: what
// the window shows is read from its pixels and the X selections, and clicks are real X input.
class ProgramRig : public BundleRig {
protected:
    void SetUp() override {
        BundleRig::SetUp();
        requireXdotool();
    }

    QImage screen() { return observer->capture(*window); }

    // Waits until pixels of `colour` show inside `area` of the window; gives their bounds.
    std::optional<QRect> waitForColour(QColor colour, std::optional<QRect> area = std::nullopt,
                                       std::chrono::milliseconds limit = testDeadline) {
        std::optional<QRect> found;
        waitUntil(
            [&] {
                const QImage image = screen();
                found = boundsOfColour(image, area.value_or(image.rect()), colour, 2);
                return found || program.state() != QProcess::Running;
            },
            limit, 100ms);
        return found;
    }

    void clickAt(QPoint inWindow, int count = 1) { click(*window, inWindow, count); }

    // The filled primary button of the bottom bar, once it is enabled: the right one of two,
    // or the only one.
    bool clickPrimaryButton(bool rightHalf) {
        const QRect bar(rightHalf ? window->geometry.width() / 2 : 0,
                        window->geometry.height() - 90, window->geometry.width() / 2 + 1, 90);
        const auto button =
            waitForColour(brand, bar.intersected(QRect(QPoint(), window->geometry.size())));
        if (!button) return false;
        clickAt(button->center());
        return true;
    }

    void waitForWindowAndLeaveTheGuide() {
        start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
        window = waitForWindow();
        ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
        ASSERT_TRUE(clickPrimaryButton(false)) << "Continue to Device Selection";
    }

    // The text of the X selection `name` once it reads `expected`, else what it read last.
    QString selectionOnceItReads(const char* name, const QString& expected) {
        std::optional<QString> text;
        (void)waitUntil([&] {
            text = observer->selectionText(name, 2s);
            return text == expected;
        });
        return text.value_or(QStringLiteral("nothing"));
    }

    // The provisioning record in the program's support folder under HOME.
    std::optional<RecordFile> record() const { return RecordFile::findUnder(home.path()); }

    static inline const QColor brand{0x3D8A5A};
    static inline const QColor surface{0xFFFFFF};
    static inline const QColor textPrimary{0x1A1918};
    static inline const QColor textSecondary{0x6D6C6A};
    static inline const QColor successTint = blend(QColor(0xF5F4F1), QColor(0x22C55E), 0.10);
    static inline const QColor failureTint = blend(QColor(0xF5F4F1), QColor(0xEF4444), 0.10);

    std::optional<X11Observer::Window> window;
};
