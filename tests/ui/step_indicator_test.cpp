/*
 * Renders a two-step indicator once for each position of the current step and checks its geometry
 * and sampled pixels. Each StepCase gives the look expected of both steps and the connector's
 * colour. coloursOf turns a look into the colours to search for, at places taken from the
 * indicator's own rectangles. The colours are written out here, so a palette change has to be
 * repeated in these tables.
 */
#include "ui/controls/step_indicator.h"

#include "ui/look/icon_font.h"
#include "ui_test_support.h"

namespace {

using Look = StepIndicator::StepLook;

struct StepCase {
    const char* name;
    int current;
    Look looks[2];
    QRgb connector;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

const StepCase stepCases[] = {
    {"selecting", 0, {Look::current, Look::ahead}, 0xE5E4E1},
    {"provisioning", 1, {Look::done, Look::current}, 0x3D8A5A},
};

struct LookColours {
    QRgb fill;
    QRgb ring;
    QRgb inside;  // number or check
    QRgb label;
};

LookColours coloursOf(Look look) {
    switch (look) {
        case Look::done:
            return {0x3D8A5A, 0x3D8A5A, 0xFFFFFF, 0x1A1918};
        case Look::current:
            return {0x3D8A5A, 0x3D8A5A, 0xFFFFFF, 0x1A1918};
        case Look::ahead:
            return {0xFFFFFF, 0xE5E4E1, 0x6D6C6A, 0x9C9B99};
    }
    return {};
}

class StepIndicatorTest : public ThemedTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepIndicatorTest, DrawsEachStepInItsLook) {
    const StepCase& c = GetParam();
    QWidget page;
    page.setAutoFillBackground(true);
    auto* indicator = new StepIndicator(c.current, &page);
    indicator->resize(indicator->sizeHint());
    page.resize(indicator->size());
    const QImage image = render(page);

    // Set when a done step's check mark cannot be looked for without the icon font. Skipping
    // inside the loop would drop the label, gap and connector checks that follow.
    bool checkMarkUnchecked = false;
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(indicator->look(step), c.looks[step]);
        const LookColours colours = coloursOf(c.looks[step]);
        const QRect circle = indicator->circle(step);
        EXPECT_EQ(circle.size(), QSize(28, 28));
        const QPoint centre = circle.center();
        // Between the ring and the number: the fill. On the ring's middle: the ring.
        EXPECT_TRUE(colourNear(image, centre - QPoint(9, 0), QColor::fromRgb(colours.fill)));
        EXPECT_TRUE(
            colourNear(image, {circle.left() + 1, centre.y()}, QColor::fromRgb(colours.ring), 40));
        if (c.looks[step] == Look::done && !IconFont::available()) {
            checkMarkUnchecked = true;
        } else {
            // Taking 8 off each side of the 28-unit circle leaves a 12 by 12 middle, so neither
            // the ring nor the page outside the circle can match.
            EXPECT_TRUE(containsColour(image, circle.adjusted(8, 8, -8, -8),
                                       QColor::fromRgb(colours.inside), 40))
                << "number or check inside the circle";
        }
        EXPECT_TRUE(
            containsColour(image, indicator->labelRect(step), QColor::fromRgb(colours.label), 40))
            << "label colour";
        // QRect::bottom() is the last row inside the circle, so + 1 gives the first row below it
        // and 6 is the least gap to the label.
        EXPECT_GE(indicator->labelRect(step).top(), circle.bottom() + 1 + 6);
    }

    const QRect connector = indicator->connector();
    EXPECT_EQ(connector.size(), QSize(32, 2));
    EXPECT_TRUE(colourNear(image, connector.center(), QColor::fromRgb(c.connector)));
    // The tolerance of 1 allows for the rounding of centres of rectangles with an even height.
    EXPECT_NEAR(connector.center().y(), indicator->circle(0).center().y(), 1)
        << "the connector lines up with the circles, not the labels";
    EXPECT_GT(connector.left(), indicator->circle(0).right());
    EXPECT_LT(connector.right(), indicator->circle(1).left());
    if (checkMarkUnchecked) GTEST_SKIP() << "icon font not fetched: the check mark was not checked";
}

INSTANTIATE_TEST_SUITE_P(Steps, StepIndicatorTest, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
