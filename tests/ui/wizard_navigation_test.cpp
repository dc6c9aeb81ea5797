/*
 * Drives the wizard from the guide to device selection and back with real mouse clicks, and checks
 * the pages, the cancel dialog and the state of the Next button. WizardNavigationTest builds the
 * app on a fake platform, and its helpers follow the user's path: guide(), then openSelection(),
 * then openCancelDialog(). Closed dialogs and popped pages are deleted later, so tests that expect
 * them gone call flushDeletions() first. NextButtonTest adds a selected device, set directly in
 * the app state.
 */
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include "fake_platform.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_header.h"
#include "ui/controls/step_indicator.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/guide/guide_step_card.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/page/cancel_dialog.h"
#include "ui/page/wizard_header.h"
#include "ui/selection/device_selection_screen.h"
#include "ui_test_support.h"

namespace {

class WizardNavigationTest : public ThemedTest {
protected:
    void SetUp() override {
        platform.support = platform.temp = QStringLiteral("/nonexistent");
        // Every program the wizard started would be recorded; none may run.
        platform.programs = [](const QString&, const QStringList&) {
            return ProgramOutput{.exitCode = 1};
        };
        app = showSetupApp(makeTestAppState(platform));
    }

    // The guide stays at the bottom of the stack, so index 0 finds it while the selection screen
    // lies on top. The result is null if another kind of page is there.
    ConnectionGuideScreen* guide() {
        return qobject_cast<ConnectionGuideScreen*>(app->screens().widget(0));
    }

    // Needs the guide on top, as its Continue button is clicked. Returns null if the click did not
    // bring up a selection screen, so callers that depend on it assert this first.
    DeviceSelectionScreen* openSelection() {
        QTest::mouseClick(guide()->continueButton(), Qt::LeftButton);
        return qobject_cast<DeviceSelectionScreen*>(app->screens().top());
    }

    // Looks for the dialog among the selection screen's children as soon as the click returns.
    // This works only while the dialog opens without blocking in an event loop of its own.
    CancelDialog* openCancelDialog(DeviceSelectionScreen* selection) {
        QTest::mouseClick(selection->cancelButton(), Qt::LeftButton);
        return selection->findChild<CancelDialog*>();
    }

    // Runs the deletions that closing a dialog or popping a page scheduled.
    static void flushDeletions() {
        // deleteLater() takes effect when control returns to the event loop, which a test body
        // does not do by itself. Sending the deferred deletes for all objects makes the QPointer
        // checks reliable.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The selection screen looks for ADB to list the devices; nothing else may run.
    void TearDown() override {
        // Runs after each test, so a step that started some other program fails its test even if
        // the test never looked. The first entry of a run is the program: "where" or a path ending
        // in \adb.exe passes.
        for (const QStringList& run : platform.programRuns) {
            const QString& program = run.first();
            EXPECT_TRUE(program == "where" || program.endsWith("\\adb.exe"))
                << "a program ran: " << run.join(' ').toStdString();
        }
    }

    FakePlatform platform;
    // Declared after platform so that it is destroyed first, while the platform it was built on
    // still exists.
    std::unique_ptr<SetupApp> app;
};

TEST_F(WizardNavigationTest, StartsOnTheGuideAsTheOnlyPage) {
    EXPECT_EQ(app->windowTitle(), QStringLiteral("ZENTROVA MDM"));
    // The locale is fixed to US English and does not follow the machine's settings.
    EXPECT_EQ(app->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(app->screens().depth(), 1);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(app->screens().top(), guide());
    // The search for ADB belongs to the selection screen, so showing the guide alone must start
    // nothing.
    EXPECT_TRUE(platform.programRuns.isEmpty()) << "a program ran for the guide";
    EXPECT_EQ(guide()->findChild<StepIndicator*>(), nullptr) << "the guide has no step indicator";
}

TEST_F(WizardNavigationTest, HeaderNamesTheProductAndItsVersion) {
    QStringList texts;
    // The labels are compared as an ordered list, so an added, missing or moved label in the
    // header fails the test.
    for (QLabel* label : guide()->findChild<WizardHeader*>()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("ZENTROVA MDM"), QStringLiteral("v" ZENTROVA_VERSION),
                           QStringLiteral("Device Setup Wizard")}));
}

TEST_F(WizardNavigationTest, ContinuePushesTheSelectionScreenWithItsFrame) {
    DeviceSelectionScreen* selection = openSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(app->screens().depth(), 2);
    EXPECT_EQ(selection->findChild<WizardHeader*>()->subtitle(),
              QStringLiteral("Device Setup Wizard"));
    EXPECT_EQ(selection->findChild<StepIndicator*>()->currentStep(), 0);
    EXPECT_EQ(selection->findChild<SectionHeader*>()->title(),
              QStringLiteral("Select Target Device"));

    AppButton* cancel = selection->cancelButton();
    AppButton* next = selection->nextButton();
    EXPECT_EQ(cancel->label(), QStringLiteral("Cancel"));
    EXPECT_EQ(accessibleName(cancel), QStringLiteral("Cancel"));
    EXPECT_EQ(accessibleName(next), QStringLiteral("Next"));
    EXPECT_EQ(cancel->variant(), AppButtonVariant::secondary);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(next->label(), QStringLiteral("Next"));
    EXPECT_EQ(next->variant(), AppButtonVariant::primary);
    EXPECT_EQ(next->trailingIcon(), Icon::forward);
    EXPECT_FALSE(next->isEnabled()) << "no device is selected";
    EXPECT_EQ(cancel->width(), next->width()) << "two buttons of equal width";
    // x + width is the first column after Cancel, so the difference is the bare gap between the
    // buttons.
    EXPECT_EQ(next->x() - (cancel->x() + cancel->width()), 12);
}

TEST_F(WizardNavigationTest, CancelDialogAsksWithTwoActionsInOrder) {
    CancelDialog* dialog = openCancelDialog(openSelection());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cancel Setup?"));
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("Cancel Setup?"),
                           QStringLiteral("Are you sure you want to cancel the device setup?")}));
    EXPECT_EQ(dialog->continueButton()->text(), QStringLiteral("Continue Setup"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(accessibleName(dialog->continueButton()), QStringLiteral("Continue Setup"));
    EXPECT_EQ(accessibleName(dialog->cancelButton()), QStringLiteral("Cancel"));
    // Compares positions, since the order in which the buttons were created says nothing about
    // where they stand: Continue Setup comes on the left.
    EXPECT_LT(dialog->continueButton()->x(), dialog->cancelButton()->x());
}

TEST_F(WizardNavigationTest, ContinueSetupClosesTheDialogAndKeepsTheSelectionScreen) {
    DeviceSelectionScreen* selection = openSelection();
    // A QPointer turns null when its object is deleted, so the dialog can be checked after the
    // flush. Here hidden or deleted both count as closed.
    QPointer<CancelDialog> dialog = openCancelDialog(selection);
    ASSERT_FALSE(dialog.isNull());
    QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
    flushDeletions();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(app->screens().top(), selection);
    EXPECT_EQ(app->screens().depth(), 2);
}

TEST_F(WizardNavigationTest, CancelReturnsToTheGuideWithItsCardsAsTheyWere) {
    // Expands the second card before leaving, so that the guide differs from its starting state. A
    // guide rebuilt on return would show the card collapsed.
    QTest::mouseClick(guide()->cards()[1], Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_TRUE(guide()->cards()[1]->isExpanded());
    QPointer<DeviceSelectionScreen> selection = openSelection();
    QPointer<CancelDialog> dialog = openCancelDialog(selection);
    ASSERT_FALSE(dialog.isNull());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Both the dialog and the popped page wait for deletion here; without the flush the two
    // isNull() checks could fail although the navigation was right.
    flushDeletions();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(selection.isNull()) << "the selection screen left the stack";
    EXPECT_EQ(app->screens().depth(), 1);
    EXPECT_EQ(app->screens().top(), guide());
    EXPECT_TRUE(guide()->cards()[1]->isExpanded());
    EXPECT_FALSE(guide()->cards()[0]->isExpanded());

    // The guide leads on again, to a fresh selection screen.
    EXPECT_NE(openSelection(), nullptr);
    EXPECT_EQ(app->screens().depth(), 2);
}

// A device status and whether it allows going on. An empty status means no device is selected,
// which is different from DeviceStatus::unknown.
struct SelectionCase {
    const char* name;
    std::optional<DeviceStatus> selected;  // nothing: no device selected
    bool nextEnabled;
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class NextButtonTest : public WizardNavigationTest,
                       public ::testing::WithParamInterface<SelectionCase> {
protected:
    // Writes the selection straight into the state cell that the screen follows, so no device list
    // or ADB output is needed. An empty status clears the selection.
    void select(std::optional<DeviceStatus> status) {
        if (!status) return app->state().selectedDeviceCell.set(std::nullopt);
        app->state().selectedDeviceCell.set(
            Device{QStringLiteral("R58M123"), QStringLiteral("R58M123"), *status});
    }
};

// No events are processed between the selection and the check, so the button must change within
// the call that sets the cell.
TEST_P(NextButtonTest, FollowsTheSelectedDeviceAtOnce) {
    DeviceSelectionScreen* selection = openSelection();
    select(GetParam().selected);
    EXPECT_EQ(selection->nextButton()->isEnabled(), GetParam().nextEnabled);
}

// The opposite order: the cell does not change after the screen opens, so the button must take its
// first state from the value already there.
TEST_P(NextButtonTest, FollowsADeviceSelectedBeforeTheScreenOpened) {
    select(GetParam().selected);
    EXPECT_EQ(openSelection()->nextButton()->isEnabled(), GetParam().nextEnabled);
}

// Only online and usbReady enable Next. A new status needs a row here, and both tests above then
// run with it.
INSTANTIATE_TEST_SUITE_P(Statuses, NextButtonTest,
                         ::testing::Values(SelectionCase{"nothing", std::nullopt, false},
                                           SelectionCase{"online", DeviceStatus::online, true},
                                           SelectionCase{"usbReady", DeviceStatus::usbReady, true},
                                           SelectionCase{"offline", DeviceStatus::offline, false},
                                           SelectionCase{"unauthorized", DeviceStatus::unauthorized,
                                                         false},
                                           SelectionCase{"unknown", DeviceStatus::unknown, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
