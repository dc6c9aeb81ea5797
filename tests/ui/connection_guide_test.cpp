/*
 * Builds the guide screen on its own, clicks its cards and button with simulated mouse events, and
 * compares the visible labels and accessible names with a table of expected texts. Each test gets
 * a fresh screen from the fixture, so cards expanded in one test don't carry over to the next. Row
 * i of the table describes card i of the screen, so the two must keep the same order and length.
 * Continue presses are counted through the screen's signal.
 */
#include <QLabel>
#include <QtTest/QTest>

#include "ui/controls/app_button.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/guide/guide_step_card.h"
#include "ui/page/wizard_header.h"
#include "ui_test_support.h"

namespace {

struct CardText {
    QString title;
    QString subtitle;
    QStringList lines;
};

// Lines are compared exactly and in order, so the two leading spaces of the indented entries are
// part of the expected text.
const QList<CardText> expectedCards = {
    {"Enable Developer Mode",
     "Unlock hidden developer options",
     {"Open Settings > About Phone", "Find \"Build Number\" (may be under Software Info)",
      "Tap Build Number 7 times quickly", "Enter PIN/password if prompted",
      "You'll see \"You are now a developer!\""}},
    {"Enable USB Debugging",
     "Allow computer to communicate with device",
     {"Open Settings > System > Developer Options", "Scroll to find \"USB Debugging\"",
      "Toggle USB Debugging ON", "Confirm the security prompt"}},
    {"Connect Device via USB",
     "Use a data cable (not charge-only)",
     {"Connect Android device to this computer",
      "If prompted on device, tap \"Allow\" for USB debugging",
      "Check \"Always allow from this computer\" for convenience"}},
    {"Factory Reset (If Required)",
     "Device owner requires fresh device",
     {"If setting as Device Owner, device must have:", "  - No Google accounts signed in",
      "  - No other user profiles", "  - Single user mode only",
      "Factory reset if accounts exist"}},
    {"OEM-Specific Settings",
     "Extra steps for MIUI / ColorOS devices",
     {"MIUI (Xiaomi/Redmi/Poco):", "  - Enable \"USB debugging (Security settings)\"",
      "  - Disable \"MIUI Optimization\"",
      "ColorOS (Oppo/OnePlus/Realme):", "  - Set USB mode to \"Charging only\"",
      "  - Disable \"Permission monitoring\"", "  - Keep screen unlocked during auth"}},
};

// Collects label texts at any depth below the widget; the default null name matches labels of
// every name. Visibility is judged relative to the given widget, so a label counts as hidden only
// if it or a parent below that widget is hidden, whatever the state of the window around it.
QStringList shownTexts(QWidget& widget, const QString& objectName = QString()) {
    QStringList texts;
    for (QLabel* label : widget.findChildren<QLabel*>(objectName)) {
        if (label->isVisibleTo(&widget)) texts.append(label->text());
    }
    return texts;
}

class ConnectionGuideTest : public ThemedTest {
protected:
    void SetUp() override {
        guide = std::make_unique<ConnectionGuideScreen>();
        // The lambda writes to the fixture's counter. Members are destroyed in reverse order, so
        // the guide, declared after the counter, goes first and takes the connection with it.
        QObject::connect(guide.get(), &ConnectionGuideScreen::continued, [this] { ++continued; });
        guide->resize(1280, 720);
        guide->show();
    }

    // Without a point, QTest clicks the widget's centre, which depends on the card's height. The
    // fixed point, in the card's own coordinates, stays at the same place near the top left
    // whether the card is expanded or not.
    void click(GuideStepCard* card) { QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 30)); }
    QStringList shownLines(GuideStepCard* card) {
        return shownTexts(*card, QStringLiteral("guideLine"));
    }

    int continued = 0;
    std::unique_ptr<ConnectionGuideScreen> guide;
};

TEST_F(ConnectionGuideTest, StartsWithFiveCollapsedCardsWithTheirTexts) {
    EXPECT_EQ(guide->findChild<WizardHeader*>()->subtitle(), QStringLiteral("Device Setup Wizard"));
    const QStringList texts = shownTexts(*guide);
    EXPECT_TRUE(texts.contains(QStringLiteral("Before You Begin")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Complete these steps on your Android device:")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("You can proceed now and complete these steps as needed.")));

    // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(guide->cards().size(), expectedCards.size());
    for (int i = 0; i < expectedCards.size(); ++i) {
        // Adds the card's number, counted from 1, to any failure message inside the loop.
        SCOPED_TRACE(i + 1);
        GuideStepCard* card = guide->cards()[i];
        EXPECT_FALSE(card->isExpanded());
        // Holds both when the line labels are hidden and when they don't exist yet, since hidden
        // labels are left out.
        EXPECT_TRUE(shownLines(card).isEmpty());
        const QStringList cardTexts = shownTexts(*card);
        EXPECT_TRUE(cardTexts.contains(expectedCards[i].title));
        EXPECT_TRUE(cardTexts.contains(expectedCards[i].subtitle));
        EXPECT_EQ(accessibleName(card), expectedCards[i].title + QStringLiteral(", collapsed"));
    }
}

TEST_F(ConnectionGuideTest, EachCardShowsItsExactLinesWhenExpandedAndHidesThemAgain) {
    for (int i = 0; i < expectedCards.size(); ++i) {
        SCOPED_TRACE(i + 1);
        GuideStepCard* card = guide->cards()[i];
        click(card);
        EXPECT_TRUE(card->isExpanded());
        // List equality also catches a missing, extra or reordered line, which the contains checks
        // on the collapsed cards would not.
        EXPECT_EQ(shownLines(card), expectedCards[i].lines);
        EXPECT_EQ(accessibleName(card), expectedCards[i].title + QStringLiteral(", expanded"));
        // The second click leaves this card collapsed, so each round starts with all cards closed.
        click(card);
        EXPECT_FALSE(card->isExpanded());
        EXPECT_TRUE(shownLines(card).isEmpty());
        EXPECT_EQ(accessibleName(card), expectedCards[i].title + QStringLiteral(", collapsed"));
    }
}

TEST_F(ConnectionGuideTest, CardsExpandIndependently) {
    GuideStepCard* first = guide->cards()[0];
    GuideStepCard* fourth = guide->cards()[3];
    click(fourth);
    click(first);
    EXPECT_TRUE(first->isExpanded());
    EXPECT_TRUE(fourth->isExpanded());
    // Indexes 1, 2 and 4 are the cards not clicked, since 0 and 3 are expanded; a failure prints
    // them as 2, 3 and 5.
    for (int i : {1, 2, 4}) EXPECT_FALSE(guide->cards()[i]->isExpanded()) << i + 1;

    click(fourth);
    EXPECT_TRUE(first->isExpanded());
    EXPECT_FALSE(fourth->isExpanded());
}

TEST_F(ConnectionGuideTest, ContinueWorksWhateverTheCardsState) {
    AppButton* button = guide->continueButton();
    EXPECT_EQ(button->label(), QStringLiteral("Continue to Device Selection"));
    EXPECT_EQ(accessibleName(button), QStringLiteral("Continue to Device Selection"));
    EXPECT_EQ(button->variant(), AppButtonVariant::primary);
    EXPECT_EQ(button->trailingIcon(), Icon::forward);
    EXPECT_FALSE(button->leadingIcon().has_value());
    // The guide is 1280 wide from SetUp, so the button must be wider than 640.
    EXPECT_GT(button->width(), 1280 / 2) << "stretched over the bar";

    QTest::mouseClick(button, Qt::LeftButton);
    // Expands the third card between the two presses, so Continue is tried once with all cards
    // collapsed and once with one open, giving a count of 2.
    click(guide->cards()[2]);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(continued, 2);
}

}  // namespace
