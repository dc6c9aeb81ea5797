// The shipped program on a private X server, driven with real X input (xdotool): a fake adb
// first on PATH lists an online, an unauthorized and an offline device.
#include <QStandardPaths>
#include <algorithm>
#include <functional>

#include "bundle_rig.h"
#include "ui_test_support.h"

namespace {

const QColor brand(0x3D8A5A);
const QColor positive(0x22C55E);
const QColor warning(0xF59E0B);
const QColor textMuted(0x9C9B99);
const QColor background(0xF5F4F1);

// Where a status dot of `colour` is: a solid 4 x 4 block (text strokes are thinner).
QList<QPoint> findDots(const QImage& image, QColor colour) {
    QList<QPoint> dots;
    for (int y = 0; y + 4 <= image.height(); ++y) {
        for (int x = 0; x + 4 <= image.width(); ++x) {
            bool solid = true;
            for (int dy = 0; dy < 4 && solid; ++dy)
                for (int dx = 0; dx < 4 && solid; ++dx)
                    solid = colourDistance(image.pixelColor(x + dx, y + dy), colour) <= 6;
            const bool near = std::any_of(dots.begin(), dots.end(), [&](QPoint p) {
                return std::abs(p.x() - x) < 8 && std::abs(p.y() - y) < 8;
            });
            if (solid && !near) dots.append(QPoint(x + 2, y + 2));
        }
    }
    return dots;
}

class DeviceSelectionProgram : public BundleRig {
protected:
    void SetUp() override {
        BundleRig::SetUp();
        requireXdotool();
        if (IsSkipped() || HasFatalFailure()) return;
        adb.on({"devices"}, {.stdOut = "List of devices attached\nR58M00000001\tdevice\n"
                                       "R58M00000002\tunauthorized\nR58M00000003\toffline\n"});
    }

    // The Next button is the filled button at the bottom right: brand when enabled.
    static bool nextEnabled(const QImage& image) {
        return findRun(image, brand, 60,
                       QRect(image.width() / 2, image.height() - 90, image.width() / 2, 90))
            .has_value();
    }
    static bool warningHintShown(const QImage& image) {
        return findRun(image, blend(background, warning, 0.08), 300, image.rect()).has_value();
    }
};

TEST_F(DeviceSelectionProgram, ShowsTheCardsAndSelectsOnlyTheReadyDevice) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();

    // The guide's one filled button: "Continue to Device Selection".
    QImage image = lookUntil(*window, [](const QImage& shown) {
        return findRun(shown, brand, 150, shown.rect()).has_value();
    });
    const auto continueButton = findRun(image, brand, 150, image.rect());
    ASSERT_TRUE(continueButton.has_value()) << "no Continue button seen";
    click(*window, *continueButton);

    // Three cards: one status dot each, in the status colours.
    image = lookUntil(*window, [](const QImage& shown) {
        return findDots(shown, positive).size() == 1 && findDots(shown, warning).size() == 1 &&
               findDots(shown, textMuted).size() == 1;
    });
    const QList<QPoint> online = findDots(image, positive);
    const QList<QPoint> unauthorized = findDots(image, warning);
    const QList<QPoint> offline = findDots(image, textMuted);
    ASSERT_EQ(online.size(), 1);
    ASSERT_EQ(unauthorized.size(), 1);
    ASSERT_EQ(offline.size(), 1);
    EXPECT_LT(online[0].y(), unauthorized[0].y()) << "the cards follow the listing's order";
    EXPECT_LT(unauthorized[0].y(), offline[0].y());
    EXPECT_FALSE(nextEnabled(image));
    EXPECT_FALSE(warningHintShown(image));
    EXPECT_TRUE(adb.invocations().contains(QStringList{"devices"}));

    click(*window, offline[0]);
    click(*window, unauthorized[0]);
    image = lookUntil(*window, warningHintShown);
    EXPECT_TRUE(warningHintShown(image)) << "no warning hint for the unauthorized device";
    EXPECT_FALSE(nextEnabled(image));

    click(*window, online[0]);
    image = lookUntil(*window, nextEnabled);
    EXPECT_TRUE(nextEnabled(image));
    EXPECT_FALSE(warningHintShown(image)) << "the hint stays after a ready device was chosen";

    observer->requestClose(*window);
    EXPECT_TRUE(waitForExit());
}

}  // namespace
