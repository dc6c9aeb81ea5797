/*
 * Checks one push button control from three sides: how it is coloured per variant and state, where
 * it puts icons and label, and how its action drives it. The two table-driven suites build a
 * button on a small backdrop, bring it into a state, then compare what its getters report with
 * pixels of a rendered image, so a getter and the painting cannot drift apart unnoticed. The
 * remaining tests use a bare button and cover the link between action and enabled state. A button
 * without an action is disabled, so a test that needs an enabled one must set an action first.
 */
#include "ui/controls/app_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QtTest/QTest>

#include "ui/look/icon_font.h"
#include "ui_test_support.h"

namespace {

// The states that interact() can bring a button into. Being disabled is not among them, because it
// comes from the missing action and can be combined with any of these.
enum class Interaction { rest, hover, press, keyboardFocus };

// One row of the look table: the variant and state to set up, then the values expected from the
// getters and the pixels. Colours are written without alpha, which QColor::fromRgb ignores, so
// 0x3D8A5A becomes an opaque colour.
struct LookCase {
    const char* name;
    AppButtonVariant variant;
    bool enabled;
    Interaction interaction;
    QRgb fill;  // 0: no fill, the backdrop shows
    QRgb content;
    QRgb border;  // 0: no border
    int horizontalPadding;
    qreal overlay;
    int shadow;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

// Two rules show in the rows: a disabled button does not react to hover, so primaryDisabledHover
// expects the same as primaryDisabled, and a shadow is expected for the primary variant alone, 2
// for hover and focus and 6 for a press.
const LookCase lookCases[] = {
    {"primaryRest", AppButtonVariant::primary, true, Interaction::rest, 0x3D8A5A, 0xFFFFFF, 0, 20,
     0, 0},
    {"primaryHover", AppButtonVariant::primary, true, Interaction::hover, 0x3D8A5A, 0xFFFFFF, 0, 20,
     0.08, 2},
    {"primaryPress", AppButtonVariant::primary, true, Interaction::press, 0x3D8A5A, 0xFFFFFF, 0, 20,
     0.10, 6},
    {"primaryFocus", AppButtonVariant::primary, true, Interaction::keyboardFocus, 0x3D8A5A,
     0xFFFFFF, 0, 20, 0.10, 2},
    {"primaryDisabled", AppButtonVariant::primary, false, Interaction::rest, 0xE5E4E1, 0x9C9B99, 0,
     20, 0, 0},
    {"primaryDisabledHover", AppButtonVariant::primary, false, Interaction::hover, 0xE5E4E1,
     0x9C9B99, 0, 20, 0, 0},
    {"secondaryRest", AppButtonVariant::secondary, true, Interaction::rest, 0, 0x6D6C6A, 0xD1D0CD,
     20, 0, 0},
    {"secondaryHover", AppButtonVariant::secondary, true, Interaction::hover, 0, 0x6D6C6A, 0xD1D0CD,
     20, 0.08, 0},
    {"secondaryPress", AppButtonVariant::secondary, true, Interaction::press, 0, 0x6D6C6A, 0xD1D0CD,
     20, 0.10, 0},
    {"secondaryDisabled", AppButtonVariant::secondary, false, Interaction::rest, 0, 0x9C9B99,
     0xE5E4E1, 20, 0, 0},
    {"plainRest", AppButtonVariant::plain, true, Interaction::rest, 0, 0x6D6C6A, 0, 16, 0, 0},
    {"plainHover", AppButtonVariant::plain, true, Interaction::hover, 0, 0x6D6C6A, 0, 16, 0.08, 0},
    {"plainFocus", AppButtonVariant::plain, true, Interaction::keyboardFocus, 0, 0x6D6C6A, 0, 16,
     0.10, 0},
    {"plainDisabled", AppButtonVariant::plain, false, Interaction::rest, 0, 0x9C9B99, 0, 16, 0, 0},
};

// Events are delivered synchronously, so the button is in its new state when this returns. The
// press is never released, which keeps the button down while the test looks at it.
void interact(AppButton& button, Interaction interaction) {
    switch (interaction) {
        case Interaction::rest:
            break;
        case Interaction::hover: {
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QCoreApplication::sendEvent(&button, &enter);
            break;
        }
        case Interaction::press:
            QTest::mousePress(&button, Qt::LeftButton);
            break;
        case Interaction::keyboardFocus: {
            // Sent straight to the button, so the test does not depend on the window system giving
            // the window focus. The Tab reason is what marks the focus as coming from the
            // keyboard.
            QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&button, &focus);
            break;
        }
    }
}

// A button on a page-coloured backdrop, 10 units from its edges.
struct Backdrop {
    QWidget host;
    // Owned by host as its child, so it is deleted together with the backdrop.
    AppButton* button;

    Backdrop(AppButtonVariant variant, bool enabled, std::optional<Icon> leading = std::nullopt,
             std::optional<Icon> trailing = std::nullopt) {
        host.setAutoFillBackground(true);
        button = new AppButton(QStringLiteral("Continue"), variant, &host);
        button->setLeadingIcon(leading);
        button->setTrailingIcon(trailing);
        // There is no separate enabled switch: an empty action is enough to enable the button, and
        // leaving it out gives the disabled look. The size is taken after the icons are set,
        // because the size hint has to include them.
        if (enabled) button->setAction([] {});
        button->resize(button->sizeHint());
        button->move(10, 10);
        host.resize(button->width() + 20, button->height() + 20);
    }
    // The button's pixels, with the backdrop around them.
    QImage buttonImage() { return render(host).copy(button->geometry()); }
};

class AppButtonLookTest : public ThemedTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(AppButtonLookTest, DrawsTheVariantsColoursForItsState) {
    const LookCase& c = GetParam();
    Backdrop backdrop(c.variant, c.enabled);
    AppButton& button = *backdrop.button;
    interact(button, c.interaction);

    const QColor backdropColour = QColor::fromRgb(0xF5F4F1);
    // Without a fill the getter reports transparent, but the pixels show the page behind the
    // button, so the pixel check needs the backdrop's colour as its base.
    const QColor fill = c.fill ? QColor::fromRgb(c.fill) : backdropColour;
    const QColor content = QColor::fromRgb(c.content);
    EXPECT_EQ(button.fillColour(), c.fill ? QColor::fromRgb(c.fill) : QColor(Qt::transparent));
    EXPECT_EQ(button.contentColour(), content);
    EXPECT_EQ(button.borderColour().has_value(), c.border != 0);
    if (c.border) {
        EXPECT_EQ(*button.borderColour(), QColor::fromRgb(c.border));
    }
    EXPECT_DOUBLE_EQ(button.overlayOpacity(), c.overlay);
    EXPECT_EQ(button.shadowDepth(), c.shadow);
    // The effect object must be absent, not merely invisible, when there is no shadow.
    EXPECT_EQ(button.graphicsEffect() != nullptr, c.shadow > 0);

    const QImage image = backdrop.buttonImage();
    // The sample lies halfway into the left padding, clear of the label: with a padding of 20 it
    // is at x = 10, where primaryHover must show its green with 8 % of the white content colour
    // over it.
    const int middleY = image.height() / 2;
    // Inside the padding: the fill with the state's tint over it.
    EXPECT_TRUE(
        colourNear(image, {c.horizontalPadding / 2, middleY}, blend(fill, content, c.overlay)));
    if (c.border) {
        EXPECT_TRUE(colourNear(image, {image.width() / 2, 0}, QColor::fromRgb(c.border)));
    }
    EXPECT_TRUE(containsColour(image, button.contentLayout().label, content))
        << "the label is drawn in the content colour";
}

// The generator turns the case's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Variants, AppButtonLookTest, ::testing::ValuesIn(lookCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    AppButtonVariant variant;
    bool leading;
    bool trailing;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

const LayoutCase layoutCases[] = {
    {"primaryLabelOnly", AppButtonVariant::primary, false, false},
    {"primaryBothIcons", AppButtonVariant::primary, true, true},
    {"secondaryLeading", AppButtonVariant::secondary, true, false},
    {"plainTrailing", AppButtonVariant::plain, false, true},
};

class AppButtonLayoutTest : public ThemedTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AppButtonLayoutTest, PlacesIconsAndLabelInsideThePadding) {
    const LayoutCase& c = GetParam();
    Backdrop backdrop(c.variant, true, c.leading ? std::optional(Icon::refresh) : std::nullopt,
                      c.trailing ? std::optional(Icon::forward) : std::nullopt);
    AppButton& button = *backdrop.button;
    const QMargins padding = button.padding();
    EXPECT_EQ(padding.top(), 12);
    EXPECT_EQ(padding.bottom(), 12);

    const AppButton::ContentLayout layout = button.contentLayout();
    ASSERT_EQ(layout.leadingIcon.has_value(), c.leading);
    ASSERT_EQ(layout.trailingIcon.has_value(), c.trailing);
    // A cursor that moves from left to right over the expected layout; after each part it stands
    // at the first column that is still free.
    int x = padding.left();
    if (c.leading) {
        EXPECT_EQ(layout.leadingIcon->left(), x);
        EXPECT_EQ(layout.leadingIcon->size(), QSize(18, 18));
        // Icon width plus the gap to the label: a leading icon moves the label 26 to the right of
        // the padding.
        x += 18 + 8;
    }
    EXPECT_EQ(layout.label.left(), x);
    // QRect::right() is the last column inside the rectangle, so one is added to get past it.
    x = layout.label.right() + 1;
    if (c.trailing) {
        EXPECT_EQ(layout.trailingIcon->left(), x + 8);
        EXPECT_EQ(layout.trailingIcon->size(), QSize(18, 18));
        x += 8 + 18;
    }
    // What is left over must be exactly the right padding, which shows that the size hint counted
    // the icons and gaps that are present and nothing more.
    EXPECT_EQ(button.width() - x, padding.right());
    // An 18 high icon plus 12 of padding above and below gives the minimum of 42; a taller label
    // may exceed it.
    EXPECT_GE(button.height(), 18 + 24);

    // Comes after the geometry checks on purpose: those hold without the font, and just the glyph
    // pixels depend on it.
    if (!IconFont::available()) GTEST_SKIP() << "icon font not fetched: icon pixels not checked";
    const QImage image = backdrop.buttonImage();
    const QColor content = button.contentColour();
    if (c.leading) {
        EXPECT_TRUE(containsColour(image, *layout.leadingIcon, content, 40));
    }
    if (c.trailing) {
        EXPECT_TRUE(containsColour(image, *layout.trailingIcon, content, 40));
    }
}

INSTANTIATE_TEST_SUITE_P(Icons, AppButtonLayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AppButtonActionTest : public ThemedTest {};

TEST_F(AppButtonActionTest, IsDisabledExactlyWhileItHasNoAction) {
    AppButton button(QStringLiteral("Next"), AppButtonVariant::primary);
    button.resize(button.sizeHint());
    int clicks = 0;
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    button.setAction([&] { ++clicks; });
    EXPECT_TRUE(button.isEnabled());
    // The colour is read right after setAction() with no event loop in between, so the look has to
    // follow the action at once.
    EXPECT_EQ(button.fillColour(), QColor::fromRgb(0x3D8A5A));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    button.setAction(nullptr);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.fillColour(), QColor::fromRgb(0xE5E4E1));
    // The old action must not be reachable any more: the count stays at 1.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A screen redraws from inside an action (Retry starts a run whose first state disables the
// button): the running action outlives its replacement.
TEST_F(AppButtonActionTest, AnActionThatReplacesItselfRunsToItsEnd) {
    AppButton button(QStringLiteral("Retry"), AppButtonVariant::primary);
    button.resize(button.sizeHint());
    // The pointer is moved into the action, so the action's copies become the sole owners of the
    // 7, and watched expires when the last of them is destroyed. That makes the lifetime of the
    // action observable from outside.
    auto capture = std::make_shared<int>(7);
    const std::weak_ptr<int> watched = capture;
    std::optional<int> seenAfterReplacing;
    button.setAction([&button, &seenAfterReplacing, watched, capture = std::move(capture)] {
        button.setAction(nullptr);
        seenAfterReplacing = watched.expired() ? std::nullopt : std::optional<int>(*capture);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(seenAfterReplacing, 7);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(watched.expired()) << "the replaced action goes once it has run";
}

TEST_F(AppButtonActionTest, IsNamedByItsLabelForAssistiveTools) {
    AppButton button(QStringLiteral("Next"), AppButtonVariant::primary);
    EXPECT_EQ(accessibleName(&button), QStringLiteral("Next"));
    button.setLabel(QStringLiteral("Running..."));
    EXPECT_EQ(accessibleName(&button), QStringLiteral("Running..."));
}

TEST_F(AppButtonActionTest, LosesItsShadowWhenDisabledWhilePressed) {
    AppButton button(QStringLiteral("Next"), AppButtonVariant::primary);
    button.setAction([] {});
    button.resize(button.sizeHint());
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.shadowDepth(), 6);
    // No release event arrives here, so removing the action must by itself take the shadow from 6
    // to 0 and drop the effect.
    button.setAction(nullptr);
    EXPECT_EQ(button.shadowDepth(), 0);
    EXPECT_EQ(button.graphicsEffect(), nullptr);
}

}  // namespace
