/*
 * Renders a progress bar and a spinner to images and samples their colours. Movement is detected
 * by rendering again until the picture differs from the first one, and isMoving() and isSpinning()
 * must agree with it.
 */
#include "ui/controls/progress_bar.h"
#include "ui/controls/spinner.h"
#include "ui_test_support.h"
#include "wait_for.h"

namespace {

const QColor brand(0x3D8A5A);
const QColor track(0xE5E4E1);

class ProgressControls : public ThemedTest {};

TEST_F(ProgressControls, BarWithAValueFillsThatShareOfTheTrackInBrand) {
    ProgressBar bar(8);
    bar.resize(200, 8);
    bar.setValue(0.57);
    const QImage image = render(bar);
    EXPECT_TRUE(colourNear(image, {20, 4}, brand));
    // At 200 px wide, 0.57 puts the end of the fill at x 114, so 108 must still be brand and 120
    // already track.
    EXPECT_TRUE(colourNear(image, {108, 4}, brand));
    EXPECT_TRUE(colourNear(image, {120, 4}, track));
    EXPECT_TRUE(colourNear(image, {190, 4}, track));
    EXPECT_FALSE(bar.isMoving());
}

TEST_F(ProgressControls, BarWithoutAValueMovesAndStopsWhenGivenOne) {
    ProgressBar bar(8);
    bar.resize(200, 8);
    bar.show();
    EXPECT_TRUE(bar.isMoving());
    const QImage first = render(bar);
    EXPECT_TRUE(waitUntil([&] { return render(bar) != first; }))
        << "the running segment did not move";
    // Zero counts as a value: the bar stands still and shows track at its middle. Only nullopt
    // sets it moving again.
    bar.setValue(0.0);
    EXPECT_FALSE(bar.isMoving());
    EXPECT_TRUE(colourNear(render(bar), {100, 4}, track));
    bar.setValue(std::nullopt);
    EXPECT_TRUE(bar.isMoving());
    bar.hide();
    EXPECT_FALSE(bar.isMoving());
}

TEST_F(ProgressControls, SpinnerDrawsInBrandAndTurnsOnlyWhileShown) {
    Spinner spinner(20, 2);
    EXPECT_EQ(spinner.size(), QSize(20, 20));
    EXPECT_FALSE(spinner.isSpinning());
    spinner.show();
    EXPECT_TRUE(spinner.isSpinning());
    const QImage first = render(spinner);
    EXPECT_TRUE(containsColour(first, first.rect(), brand, 8));
    EXPECT_TRUE(waitUntil([&] { return render(spinner) != first; })) << "the arc did not turn";
    spinner.hide();
    EXPECT_FALSE(spinner.isSpinning());
}

}  // namespace
