// The provisioning screen on an AppState whose ADB is a fake executable: what it shows at every
// published step, how it opens and closes, copying, Retry, and where a failure lands.
#include "ui/provisioning/provisioning_screen.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "fake_adb.h"
#include "fake_platform.h"
#include "provisioning_device.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/app_button.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/record_line.h"
#include "ui/controls/section_header.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/step_indicator.h"
#include "ui/controls/text_button.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/page/wizard_header.h"
#include "ui/provisioning/device_pill.h"
#include "ui/provisioning/result_card.h"
#include "ui/provisioning/step_row.h"
#include "ui/selection/device_selection_screen.h"
#include "ui_test_support.h"
#include "wait_for.h"

namespace {

using namespace ProvisioningDevice;
using namespace std::chrono_literals;
using Step = AutoProvisionStep;
using Look = StepRow::Look;

// Serves both as the fake ADB's answer and as the text expected on the card. The answer gets a
// newline appended and the card is compared without it, so the tests also prove that the trailing
// newline is dropped.
const QByteArray ownerRefusal =
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device";

// Collects the text of every label at any depth below the widget, hidden ones included. Tests use
// the size of this list to prove that a card has no extra text.
QStringList labelTexts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts.append(label->text());
    return texts;
}

// The device commands of one successful run, in order. The install entry stops after its flag
// because deviceCommands() cuts off the path that follows. The first four entries are what a run
// refused at set-device-owner gets through, which the Retry test takes with mid(0, 4).
const QList<QStringList> fullSequence = {
    onDevice({"shell", "dpm", "list-owners"}),
    onDevice({"install", "-r"}),
    onDevice({"shell", "pm", "path", "com.morvell.emm"}),
    onDevice({"shell", "dpm", "set-device-owner", component}),
    onDevice({"shell", "service", "call", "iphonesubinfo", "1", "s16", "com.android.shell"}),
    onDevice({"shell", "settings", "put", "global", "development_settings_enabled", "0", "&&",
              "settings", "put", "secure", "development_settings_enabled", "0"}),
    onDevice({"reboot"}),
};

// What the screen shows at one moment, read from its widgets.
struct Shown {
    // The step is handed in by the caller and not read from a widget; shownAt() uses it to find a
    // record.
    Step step = Step::idle;
    QList<Look> rows;
    std::optional<qreal> bar;  // nothing: no bar shown
    QString statusLine;        // empty: none shown
    QString card;              // the card's title, empty without a card
    bool backEnabled = false;
    QString primary;
    std::optional<Icon> primaryIcon;
    bool primaryEnabled = false;
};

// Used by GoogleTest when a comparison fails. A missing bar or icon is printed as -1, and rows and
// icons appear as their enum numbers.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << toString(shown.step).toStdString() << " rows";
    for (Look look : shown.rows) *out << ' ' << int(look);
    *out << " bar " << (shown.bar ? *shown.bar : -1) << " \"" << shown.statusLine.toStdString()
         << "\" card \"" << shown.card.toStdString() << "\" back " << shown.backEnabled << " \""
         << shown.primary.toStdString() << "\" icon "
         << (shown.primaryIcon ? int(*shown.primaryIcon) : -1) << " enabled "
         << shown.primaryEnabled;
}

// Compares all nine fields. A field added to Shown must be added here as well, or a difference in
// it would go unnoticed by the state table.
bool operator==(const Shown& a, const Shown& b) {
    return a.step == b.step && a.rows == b.rows && a.bar == b.bar && a.statusLine == b.statusLine &&
           a.card == b.card && a.backEnabled == b.backEnabled && a.primary == b.primary &&
           a.primaryIcon == b.primaryIcon && a.primaryEnabled == b.primaryEnabled;
}

Shown read(ProvisioningScreen& screen, Step step) {
    Shown shown;
    shown.step = step;
    for (StepRow* row : screen.stepRows()) shown.rows.append(row->look());
    // isVisibleTo() asks whether the widget would be visible once the screen is, so the result
    // does not depend on the screen itself being shown. The status line is read only together with
    // a visible bar; otherwise it stays empty.
    if (screen.progressBar()->isVisibleTo(&screen)) {
        shown.bar = screen.progressBar()->value();
        if (screen.statusLine()->isVisibleTo(&screen))
            shown.statusLine = screen.statusLine()->text();
    }
    // There may be no card at all, as on a freshly opened screen, so the pointer is tested before
    // its visibility.
    if (ResultCard* card = screen.resultCard(); card && card->isVisibleTo(&screen)) {
        shown.card = card->title();
    }
    shown.backEnabled = screen.backButton()->isEnabled();
    shown.primary = screen.primaryButton()->label();
    shown.primaryIcon = screen.primaryButton()->leadingIcon();
    shown.primaryEnabled = screen.primaryButton()->isEnabled();
    return shown;
}

// The whole wizard on an AppState whose only ADB is a fake one on the search path.
class ProvisioningScreenTest : public ThemedTest {
protected:
    void SetUp() override {
        // The fake ADB and its answers are in place before the app state is created and shown, so
        // whatever that starts already finds them. A test changes single answers afterwards,
        // before it opens the screen.
        platform.findAdbOnSearchPath(adb.path(), folder.path());
        answerTheSequence(adb);
        auto appState = makeTestAppState(platform);
        // Taken before the move below, which leaves appState empty. From then on this is a plain
        // pointer to an object held elsewhere.
        state = appState.get();
        app = showSetupApp(std::move(appState));
        QTest::mouseClick(guide()->continueButton(), Qt::LeftButton);
        selection = qobject_cast<DeviceSelectionScreen*>(app->screens().top());
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown().
        ASSERT_NE(selection, nullptr);
    }

    // The guide is the bottom screen of the stack, so index 0 finds it whatever has been pushed on
    // top.
    ConnectionGuideScreen* guide() {
        return qobject_cast<ConnectionGuideScreen*>(app->screens().widget(0));
    }

    // Selects a ready device and presses Next; records what the screen shows now (before its
    // opening task ran) and at every published state.
    ProvisioningScreen* openWithDevice() {
        // Sets the selection straight in the state instead of clicking a device in the list. The
        // Next button must be enabled by this alone, or the click below does nothing.
        state->selectedDeviceCell.set(Device{serial, serial, DeviceStatus::online});
        QTest::mouseClick(selection->nextButton(), Qt::LeftButton);
        // No event loop runs between the click and this call, so the first record is made before
        // the screen's posted opening task can start the run.
        return followTop();
    }

    // Starts a new record for the provisioning screen on top, or returns null when another screen
    // is there; the previous record is kept in that case. Each call adds a listener, so it is
    // meant to be called once per screen. The screen is the listener's context object, so Qt drops
    // the connection when the screen is destroyed.
    ProvisioningScreen* followTop() {
        auto* screen = qobject_cast<ProvisioningScreen*>(app->screens().top());
        if (!screen) return nullptr;
        shown.clear();
        shown.append(read(*screen, controller().state().step));
        // Connected after the screen's own redraw, so this sees what the screen shows.
        QObject::connect(&state->autoProvisionCell, &Cell::changed, screen, [this, screen] {
            const Step step = controller().state().step;
            // The executable is taken away only once rebooting has been published, so the earlier
            // steps succeed and the failure falls on the reboot row. Doing this before the run
            // would make it fail at an earlier step.
            if (step == Step::rebooting && breakAdbWhenRebooting) adb.takeAway();
            shown.append(read(*screen, step));
        });
        return screen;
    }

    AutoProvisionController& controller() { return state->autoProvisionCell.get(); }

    // Polls: a run publishes several states in one go, and awaiting the cell's signal with
    // QCoro 0.8 then resumes from a listener that is already gone.
    bool waitForFinalStep() {
        // Returns true at once if the controller already rests on success or error. A test that
        // starts a second run must therefore have left the old final step first, as Retry, Back
        // and Done do by going to idle.
        return waitUntil([this] {
            const Step step = controller().state().step;
            return step == Step::success || step == Step::error;
        });
    }

    // Returns the first record of the step, or nothing if the step was never published. Records of
    // an earlier run would be found first, so the Retry test clears the list before it clicks.
    std::optional<Shown> shownAt(Step step) const {
        for (const Shown& one : shown) {
            if (one.step == step) return one;
        }
        return std::nullopt;
    }

    // Reduces the fake's log to what can be compared with fullSequence. The log covers the whole
    // test, so two runs give two sequences one after the other.
    QList<QStringList> deviceCommands() const {
        QList<QStringList> commands;
        // Taken by value because an install command is shortened in place: "-s", the serial,
        // "install" and "-r" stay, the changing path goes. value() gives an empty string for a
        // missing argument, so short commands need no length check.
        for (QStringList args : adb.invocations()) {
            if (args.value(0) != QStringLiteral("-s")) continue;  // the device listing
            if (args.value(2) == QStringLiteral("install")) args = args.mid(0, 4);  // temp path
            commands.append(args);
        }
        return commands;
    }

    // The next command cannot be started: ADB's executable loses its permission to run.
    void failSettingDeviceOwner() {
        // Makes the fake answer set-device-owner with exit code 255 and the refusal on stderr. It
        // matches on the leading arguments, so the component may be left out. The answer stays in
        // force until another one for the same command replaces it, and it must be set before the
        // run reaches that step.
        adb.on(onDevice({"shell", "dpm", "set-device-owner"}),
               {.exitCode = 255, .stdErr = ownerRefusal + "\n"});
    }

    // Carries out pending deleteLater() calls now. Qt leaves them until control returns to the
    // event loop, so a closed screen could otherwise still exist when the test looks for it.
    static void flushDeletions() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void TearDown() override {
        // app is still null if SetUp() did not get as far as building it, and then there is no
        // controller to ask.
        if (app) waitForFinalStepIfRunning();
    }

    // A run left running would outlive the fake adb folder.
    void waitForFinalStepIfRunning() {
        const Step step = controller().state().step;
        // idle is left out as well: a controller that was never started would reach no final step,
        // and the wait would last until it times out.
        if (step != Step::idle && step != Step::success && step != Step::error) waitForFinalStep();
    }

    // Members are destroyed in reverse order, so the app goes before the platform, the ADB and the
    // folder it works with. Keep app declared after them. The folder also receives the
    // provisioning record.
    QTemporaryDir folder;
    FakeAdb adb;
    FakePlatform platform;
    // Not owned. It points into the app state handed to showSetupApp() and is used to set the
    // selected device and to reach the controller.
    AppState* state = nullptr;
    std::unique_ptr<SetupApp> app;
    DeviceSelectionScreen* selection = nullptr;
    QList<Shown> shown;
    // Set by a test before the screen is opened; the listener added in followTop() acts on it.
    bool breakAdbWhenRebooting = false;
};

// One row of the screen's state table per step.
struct StateRow {
    const char* name;
    Shown expected;
};

void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }

// These two must stay above stateTable: objects at namespace scope are initialised in the order
// they are written, and the table copies both strings.
const QString starting = QStringLiteral("Starting...");
const QString running = QStringLiteral("Running...");

// The idle row must stay first, because other tests use stateTable[0] as the look of a fresh
// screen. The bar grows by 0.2 per running step, from 0.2 at extractingApk to 0.8 at rebooting,
// and is absent at idle and after the end. The Retry test also walks through this table and leaves
// out the error row.
const StateRow stateTable[] = {
    {"idle",
     {Step::idle,
      {Look::pending, Look::pending, Look::pending, Look::pending},
      std::nullopt,
      {},
      {},
      true,
      starting,
      std::nullopt,
      false}},
    {"extractingApk",
     {Step::extractingApk,
      {Look::active, Look::pending, Look::pending, Look::pending},
      0.2,
      QStringLiteral("Extracting APK from assets..."),
      {},
      false,
      running,
      std::nullopt,
      false}},
    {"installingApk",
     {Step::installingApk,
      {Look::completed, Look::active, Look::pending, Look::pending},
      0.4,
      QStringLiteral("Installing APK on device..."),
      {},
      false,
      running,
      std::nullopt,
      false}},
    {"settingDeviceOwner",
     {Step::settingDeviceOwner,
      {Look::completed, Look::completed, Look::active, Look::pending},
      0.6,
      QStringLiteral("Setting device owner..."),
      {},
      false,
      running,
      std::nullopt,
      false}},
    {"rebooting",
     {Step::rebooting,
      {Look::completed, Look::completed, Look::completed, Look::active},
      0.8,
      QStringLiteral("Rebooting device..."),
      {},
      false,
      running,
      std::nullopt,
      false}},
    {"success",
     {Step::success,
      {Look::completed, Look::completed, Look::completed, Look::completed},
      std::nullopt,
      {},
      QStringLiteral("Provisioning Complete!"),
      true,
      QStringLiteral("Done"),
      Icon::check,
      true}},
    // A run refused by the device when it is made Device Owner.
    {"error",
     {Step::error,
      {Look::completed, Look::completed, Look::failed, Look::pending},
      std::nullopt,
      {},
      QStringLiteral("Provisioning Failed"),
      true,
      QStringLiteral("Retry"),
      Icon::refresh,
      true}},
};

class ScreenStateTable : public ProvisioningScreenTest,
                         public testing::WithParamInterface<StateRow> {};

// Each case runs a whole provisioning and then picks out the record of its own step, so
// short-lived steps need not be caught while they are on screen.
TEST_P(ScreenStateTable, ShowsTheRowOfItsStep) {
    const StateRow& row = GetParam();
    // Only the error row needs a refusal; the other rows are all passed through by a run that
    // succeeds.
    if (row.expected.step == Step::error) failSettingDeviceOwner();
    ASSERT_NE(openWithDevice(), nullptr);
    ASSERT_TRUE(waitForFinalStep());
    const std::optional<Shown> seen = shownAt(row.expected.step);
    ASSERT_TRUE(seen.has_value()) << "the screen never showed this step";
    EXPECT_EQ(*seen, row.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ScreenStateTable, testing::ValuesIn(stateTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProvisioningScreenTest, NextOpensTheScreenWhichStartsOnceBuiltAndRunsTheSequence) {
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_NE(screen, nullptr);
    // Guide, selection and provisioning screen.
    EXPECT_EQ(app->screens().depth(), 3);
    EXPECT_EQ(screen->findChild<WizardHeader*>()->subtitle(),
              QStringLiteral("Device Provisioning"));
    EXPECT_EQ(screen->findChild<StepIndicator*>()->currentStep(), 1);
    EXPECT_EQ(screen->findChild<SectionHeader*>()->title(), QStringLiteral("Auto Provisioning"));
    ASSERT_TRUE(screen->devicePill()->isVisibleTo(screen));
    EXPECT_EQ(screen->devicePill()->serial(), serial);
    // Nothing starts while the screen is being built: it shows idle until its task runs.
    EXPECT_EQ(shown.first(), stateTable[0].expected);
    // Listing the devices is allowed at this point, since the app does that on its own; a command
    // aimed at the device is not.
    EXPECT_TRUE(adb.invocations().isEmpty() || deviceCommands().isEmpty());

    ASSERT_TRUE(waitForFinalStep());
    QList<Step> steps;
    for (const Shown& one : shown) steps.append(one.step);
    // The whole list is compared, so a step that is published twice, skipped or out of order fails
    // the test.
    EXPECT_EQ(steps, (QList<Step>{Step::idle, Step::extractingApk, Step::installingApk,
                                  Step::settingDeviceOwner, Step::rebooting, Step::success}));
    EXPECT_EQ(deviceCommands(), fullSequence);
}

TEST_F(ProvisioningScreenTest, OpenedWithoutASelectedDeviceStaysIdle) {
    // Pushed directly, because the way through the selection screen sets a device first.
    // followTop() is not used, so nothing is recorded and the screen is read once at the end.
    auto* screen = new ProvisioningScreen(*state);
    app->screens().push(screen);
    // Nothing is expected once the opening task has run: a short look.
    EXPECT_TRUE(holdsFor([&] { return controller().state().step == Step::idle; }, 50ms));
    EXPECT_EQ(read(*screen, controller().state().step), stateTable[0].expected);
    EXPECT_FALSE(screen->devicePill()->isVisibleTo(screen));
    EXPECT_TRUE(deviceCommands().isEmpty());
    EXPECT_EQ(controller().state().step, Step::idle);
}

TEST_F(ProvisioningScreenTest, SuccessCardShowsSerialAndImeiWithNamedCopyButtons) {
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    ResultCard* card = screen->resultCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tint(), 0xFF22C55E);
    // Above the step list.
    EXPECT_LT(card->mapTo(screen, QPoint()).y(),
              screen->stepRows().first()->mapTo(screen, QPoint()).y());

    const QList<CopyableValue*> values = card->findChildren<CopyableValue*>();
    // Fatal, because the lines below index both values.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0]->label(), QStringLiteral("Serial Number"));
    EXPECT_EQ(values[0]->value(), serial);
    EXPECT_EQ(values[1]->label(), QStringLiteral("IMEI"));
    EXPECT_EQ(values[1]->value(), imei);
    const QStringList hints = {QStringLiteral("Copy serial number"), QStringLiteral("Copy IMEI")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(values[i]->copyButton()->toolTip(), hints[i]);
        EXPECT_EQ(values[i]->copyButton()->accessibleName(), hints[i]);
        EXPECT_EQ(values[i]->copyButton()->icon(), Icon::copy);
        EXPECT_EQ(values[i]->valueLabel()->accessibleName(), values[i]->value());
        EXPECT_TRUE(values[i]->valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(drawsMonospaced(values[i]->valueLabel()->font()));
    }
    QAccessibleInterface* done = QAccessible::queryAccessibleInterface(screen->primaryButton());
    EXPECT_EQ(done->text(QAccessible::Name), QStringLiteral("Done"));
    QAccessibleInterface* back = QAccessible::queryAccessibleInterface(screen->backButton());
    EXPECT_EQ(back->text(QAccessible::Name), QStringLiteral("Back"));
}

TEST_F(ProvisioningScreenTest, SuccessWithoutImeiShowsTheSerialRowOnly) {
    // Replaces the answer to the service call with a reply that holds no IMEI. The run must still
    // end in success and just leave out that row.
    adb.on(onDevice({"shell", "service"}), {.stdOut = "Result: Parcel(00000000 '....')\n"});
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    ASSERT_EQ(controller().state().step, Step::success);
    const QList<CopyableValue*> values = screen->resultCard()->findChildren<CopyableValue*>();
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0]->label(), QStringLiteral("Serial Number"));
    EXPECT_EQ(values[0]->value(), serial);
}

TEST_F(ProvisioningScreenTest, CopyingTheImeiPutsTheDigitsOnTheClipboardAndSaysSoForTwoSeconds) {
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    // Puts a known other text on the clipboard, so that the IMEI found later can only come from
    // the click.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // value(1) gives a null pointer when there is no second row, which the next line catches;
    // operator[] would be out of range.
    CopyableValue* imeiValue = screen->resultCard()->findChildren<CopyableValue*>().value(1);
    ASSERT_NE(imeiValue, nullptr);

    QElapsedTimer clock;
    // Started before the click, so the measured time can only be longer than the message was
    // shown, never shorter.
    clock.start();
    QTest::mouseClick(imeiValue->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), imei);
    SnackBar* snack = screen->snackBar();
    EXPECT_TRUE(snack->isVisible());
    EXPECT_EQ(snack->message(), QStringLiteral("IMEI copied"));
    EXPECT_GT(snack->remaining(), std::chrono::milliseconds(1500));
    EXPECT_LE(snack->remaining(), std::chrono::milliseconds(2000));
    // At the bottom of the page, right above the action bar, across the whole width.
    EXPECT_EQ(snack->geometry().bottom() + 1, screen->backButton()->parentWidget()->y());
    EXPECT_EQ(snack->width(), screen->width());

    EXPECT_TRUE(waitUntil([&] { return !snack->isVisible(); }));
    // Ten milliseconds less than the full two seconds, as a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 1990);
    EXPECT_EQ(snack->message(), QString());

    // The first message has gone by now, so the text checked below belongs to this second copy.
    QTest::mouseClick(screen->resultCard()->findChildren<CopyableValue*>()[0]->copyButton(),
                      Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), serial);
    EXPECT_EQ(snack->message(), QStringLiteral("Serial number copied"));
}

TEST_F(ProvisioningScreenTest, DoneReturnsToTheSelectionAndTheNextOpeningStartsFresh) {
    ProvisioningScreen* first = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    // A QPointer turns null when its object is destroyed, which shows that the screen was deleted
    // and not just taken off the stack.
    QPointer<ProvisioningScreen> closed = first;
    QTest::mouseClick(first->primaryButton(), Qt::LeftButton);
    flushDeletions();
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(app->screens().top(), selection);
    EXPECT_EQ(controller().state().step, Step::idle);
    // Compares addresses: after the reset the controller holds the shared initial state itself,
    // not merely an equal one.
    EXPECT_EQ(&controller().state(), AutoProvisionState::initial().get());
    ASSERT_TRUE(state->selectedDeviceCell.get().has_value()) << "the device stays selected";
    EXPECT_TRUE(selection->nextButton()->isEnabled());

    ProvisioningScreen* second = openWithDevice();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shown.first(), stateTable[0].expected) << "no card left over";
    EXPECT_EQ(second->resultCard(), nullptr);
    ASSERT_TRUE(waitForFinalStep());
    // The fake's log was not cleared in between, so both complete runs are expected in it.
    EXPECT_EQ(deviceCommands(), fullSequence + fullSequence);
}

TEST_F(ProvisioningScreenTest, BackAfterAFailureReturnsAndResets) {
    failSettingDeviceOwner();
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    flushDeletions();
    EXPECT_EQ(app->screens().top(), selection);
    // Only the guide and the selection are left.
    EXPECT_EQ(app->screens().depth(), 2);
    EXPECT_EQ(controller().state().step, Step::idle);
}

TEST_F(ProvisioningScreenTest, FailureCardShowsTheDevicesTextAndRetryRunsTheSameSerialAgain) {
    failSettingDeviceOwner();
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    ResultCard* card = screen->resultCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tint(), 0xFFEF4444);
    // Under the step list.
    EXPECT_GT(card->mapTo(screen, QPoint()).y(),
              screen->stepRows().last()->mapTo(screen, QPoint()).y());
    const QStringList texts = labelTexts(card);
    ASSERT_EQ(texts.size(), 3) << "title, cause, error text";
    EXPECT_EQ(texts.first(), QStringLiteral("Provisioning Failed"));
    // The last label is the raw text, in the same wording as the device sent it.
    EXPECT_EQ(texts.last(), QString(ownerRefusal));
    // visibleRegion() leaves out what the scroll area clips, so equal heights mean that no part of
    // the card is cut off. It is polled because layout and scrolling may need a few turns of the
    // event loop.
    EXPECT_TRUE(waitUntil([&] {
        return card->visibleRegion().boundingRect().height() == card->height();
    })) << "the body scrolls the whole card into view";
    const QList<QStringList> untilOwner = fullSequence.mid(0, 4);
    // Nothing may follow the refused command: the IMEI is not read, the settings are not changed
    // and the device is not rebooted.
    EXPECT_EQ(deviceCommands(), untilOwner);

    // Takes the place of the refusal, so the second run gets past this step.
    adb.on(onDevice({"shell", "dpm", "set-device-owner"}), {.stdOut = "Success\n"});
    // The same screen stays open and its listener keeps recording. Clearing the list makes the
    // lookups below see the second run only.
    shown.clear();
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForFinalStep());
    EXPECT_EQ(controller().state().step, Step::success);
    EXPECT_EQ(controller().state().serial, serial);
    // Retry starts from the first command again instead of resuming at the one that failed.
    EXPECT_EQ(deviceCommands(), untilOwner + fullSequence);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().step, Step::idle) << "Retry begins at idle";
    // From there every step looks as in a first run: nothing of Retry's button stays.
    for (const StateRow& row : stateTable) {
        if (row.expected.step == Step::error) continue;
        const std::optional<Shown> seen = shownAt(row.expected.step);
        ASSERT_TRUE(seen.has_value()) << row.name;
        EXPECT_EQ(*seen, row.expected) << row.name << " after Retry";
    }
}

TEST_F(ProvisioningScreenTest, AFailureWithoutErrorTextReadsUnknownError) {
    // A missing text and an empty one must read the same. Two labels in all also means that no
    // cause is shown.
    for (const std::optional<QString>& error :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        std::unique_ptr<ResultCard> card(ResultCard::failure(error));
        EXPECT_EQ(labelTexts(card.get()), (QStringList{QStringLiteral("Provisioning Failed"),
                                                       QStringLiteral("Unknown error")}));
    }
}

// Where the failed look lands: the step that was running when the run failed.
struct FailureCase {
    const char* name;
    Step failingStep;
    QList<Look> rows;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailedLook : public ProvisioningScreenTest,
                   public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedLook, LandsOnTheRowOfTheFailingStep) {
    const FailureCase& c = GetParam();
    switch (c.failingStep) {
        case Step::extractingApk:
            // With no temp folder from the platform, the run fails while the APK is being
            // extracted, before it gets to the install.
            platform.temp = std::nullopt;
            break;
        case Step::installingApk:
            adb.on(onDevice({"install"}),
                   {.exitCode = 1, .stdOut = "Failure [INSTALL_FAILED_OLDER_SDK]\n"});
            break;
        case Step::settingDeviceOwner:
            failSettingDeviceOwner();
            break;
        default:
            // Covers the reboot case. A flag is used because the ADB must keep working until that
            // step is reached.
            breakAdbWhenRebooting = true;
    }
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    ASSERT_EQ(controller().state().step, Step::error);
    // The last record is the error state; shownAt() is not needed, as nothing is published after
    // the run has failed.
    EXPECT_EQ(shown.last().rows, c.rows);
    ASSERT_TRUE(controller().state().error.has_value());
    ASSERT_NE(screen->resultCard()->errorLabel(), nullptr);
    EXPECT_EQ(screen->resultCard()->errorLabel()->text(), *controller().state().error)
        << "the error text, unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, FailedLook,
    testing::Values(FailureCase{"extract",
                                Step::extractingApk,
                                {Look::failed, Look::pending, Look::pending, Look::pending}},
                    FailureCase{"install",
                                Step::installingApk,
                                {Look::completed, Look::failed, Look::pending, Look::pending}},
                    FailureCase{"deviceOwner",
                                Step::settingDeviceOwner,
                                {Look::completed, Look::completed, Look::failed, Look::pending}},
                    FailureCase{"reboot",
                                Step::rebooting,
                                {Look::completed, Look::completed, Look::completed, Look::failed}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure text the technician can act on gets its plain-language cause above the raw text,
// which stays as it was; any other text leaves the card as it always was.
struct CauseCase {
    const char* name;
    QString error;
    QStringList causeWords;  // empty: no cause shown
};

void PrintTo(const CauseCase& c, std::ostream* out) { *out << c.name; }

// Built on ThemedTest directly: the card is made from a text alone and needs no app state, ADB or
// run.
class FailureCause : public ThemedTest, public testing::WithParamInterface<CauseCase> {};

TEST_P(FailureCause, ShowsAKnownCauseAboveTheUnchangedRawText) {
    const CauseCase& c = GetParam();
    std::unique_ptr<ResultCard> card(ResultCard::failure(c.error));
    card->resize(600, 400);
    card->show();
    // Delivers the pending layout requests, so the labels have their final positions before they
    // are compared below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QLabel* raw = card->errorLabel();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->text(), c.error);
    EXPECT_EQ(raw->accessibleName(), c.error);
    EXPECT_TRUE(raw->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(drawsMonospaced(raw->font()));

    QLabel* cause = card->causeLabel();
    // For an unknown text the cause label does not exist at all, which the exact list of two
    // labels confirms as well.
    if (c.causeWords.isEmpty()) {
        EXPECT_EQ(cause, nullptr);
        EXPECT_EQ(labelTexts(card.get()),
                  (QStringList{QStringLiteral("Provisioning Failed"), c.error}));
        return;
    }
    ASSERT_NE(cause, nullptr);
    // Only key words are looked for, without regard to case, so the sentence around them can be
    // reworded freely.
    for (const QString& word : c.causeWords) {
        EXPECT_TRUE(cause->text().contains(word, Qt::CaseInsensitive)) << word.toStdString();
    }
    EXPECT_TRUE(cause->isVisible());
    EXPECT_TRUE(cause->wordWrap());
    // In the body text style: 14 px, regular weight.
    EXPECT_EQ(cause->font().pixelSize(), 14);
    EXPECT_EQ(cause->font().weight(), QFont::Normal);
    // The lower edge of the cause has to lie above the top of the raw text, which rules out an
    // overlap as well as a wrong order.
    EXPECT_LT(cause->mapTo(card.get(), QPoint()).y() + cause->height(),
              raw->mapTo(card.get(), QPoint()).y())
        << "above the raw text";
    EXPECT_EQ(labelTexts(card.get()).size(), 3);
}

// Only the first case has a known cause. The other two look like error messages too, but must not
// be given an explanation.
INSTANTIATE_TEST_SUITE_P(
    Texts, FailureCause,
    testing::Values(
        CauseCase{"accountsOnDevice",
                  QString(ownerRefusal),
                  {QStringLiteral("Google account"), QStringLiteral("factory reset")}},
        CauseCase{"unknown", QStringLiteral("Error: something nobody has seen before"), {}},
        CauseCase{
            "unknownWithComma", QStringLiteral("Exception occurred while executing, code 7"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record line under the card says whether the run's row reached the record.
struct RecordCase {
    const char* name;
    bool failing;
    bool recordWritable;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class RecordLineShown : public ProvisioningScreenTest,
                        public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordLineShown, SaysWhetherTheRunIsRecorded) {
    const RecordCase& c = GetParam();
    if (c.failing) failSettingDeviceOwner();
    // Without a support folder there is no place for the record. This must not change how the run
    // itself ends, which is checked just below.
    if (!c.recordWritable) platform.support = std::nullopt;
    ProvisioningScreen* screen = openWithDevice();
    ASSERT_TRUE(waitForFinalStep());
    ASSERT_EQ(controller().state().step, c.failing ? Step::error : Step::success);
    ASSERT_NE(screen->resultCard(), nullptr);
    const QString saved = QStringLiteral("Saved to the provisioning record");

    if (!c.recordWritable) {
        // Never silent: the line says the row is missing, and why.
        EXPECT_FALSE(labelTexts(screen).contains(saved));
        ASSERT_NE(screen->recordLine(), nullptr);
        ASSERT_TRUE(controller().state().recordError.has_value());
        // The reason comes from the controller's state, so the line must repeat it word for word
        // after the fixed opening.
        EXPECT_EQ(screen->recordLine()->text(),
                  "Not saved to the provisioning record: " + *controller().state().recordError);
        EXPECT_TRUE(labelTexts(screen->recordLine()).contains(screen->recordLine()->text()));
        return;
    }
    RecordLine* line = screen->recordLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(screen));
    EXPECT_TRUE(labelTexts(line).contains(saved));
    EXPECT_EQ(line->text(), saved);
    // The cast also checks the kind of button; it gives null for any other class.
    auto* open = qobject_cast<TextButton*>(line->openButton());
    ASSERT_NE(open, nullptr) << "the small text button";
    EXPECT_EQ(open->text(), QStringLiteral("Open folder"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(open)->text(QAccessible::Name),
              QStringLiteral("Open folder"));
    // The bottom edge of the card in screen coordinates, so that the line can be compared with it
    // even if their parents differ.
    const int cardBottom =
        screen->resultCard()->mapTo(screen, QPoint()).y() + screen->resultCard()->height();
    EXPECT_GE(line->mapTo(screen, QPoint()).y(), cardBottom) << "under the card";
    EXPECT_TRUE(platform.openedUrls.isEmpty()) << "nothing opens by itself";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RecordLineShown,
                         testing::Values(RecordCase{"successRecorded", false, true},
                                         RecordCase{"successNotRecorded", false, false},
                                         RecordCase{"failureRecorded", true, true},
                                         RecordCase{"failureNotRecorded", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProvisioningScreenTest, OpenFolderHandsTheSupportFoldersFileUrlToThePlatform) {
    // The success run has to come first: the refusal set for the failing run is not taken back, so
    // in the other order both runs would fail.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failure" : "success");
        // The platform keeps every opened address, and the comparison below expects exactly one
        // per round.
        platform.openedUrls.clear();
        if (failing) failSettingDeviceOwner();
        ProvisioningScreen* screen = openWithDevice();
        ASSERT_TRUE(waitForFinalStep());
        ASSERT_NE(screen->recordLine(), nullptr);
        EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/provisioning-record.csv")));
        QTest::mouseClick(screen->recordLine()->openButton(), Qt::LeftButton);
        // The folder is opened, not the file in it, and as a local file URL rather than a bare
        // path.
        EXPECT_EQ(platform.openedUrls, (QList<QUrl>{QUrl::fromLocalFile(folder.path())}));
        EXPECT_EQ(platform.openedUrls.value(0).scheme(), QStringLiteral("file"));
        // Leads back to the selection and resets the controller, so the next round can press Next
        // again and start from idle.
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        flushDeletions();
    }
}

}  // namespace
