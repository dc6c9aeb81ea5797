// Provisioning several devices at once through the wizard, on an AppState whose ADB is a fake
// executable: the "Provision All Connected" button, the batch screen's rows, summary and
// actions, Retry Failed, leaving, copying and the names read out.
#include <QClipboard>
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
#include "ui/batch/batch_device_row.h"
#include "ui/batch/batch_provisioning_screen.h"
#include "ui/controls/app_button.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/error_text_box.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/record_line.h"
#include "ui/controls/section_header.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/spinner.h"
#include "ui/controls/step_indicator.h"
#include "ui/controls/text_button.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/page/wizard_header.h"
#include "ui/selection/device_list.h"
#include "ui/selection/device_selection_screen.h"
#include "ui/selection/refresh_row.h"
#include "ui_test_support.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using namespace ProvisioningDevice;
using Look = BatchDeviceRow::Look;

// The cause shown for a device whose serial is not unique. It is compared as a whole, so a change
// of the wording in the program has to be made here too.
const QString sharedText = QStringLiteral(
    "Another connected device reports the same serial. Unplug one of them, then retry.");
// Two lines on purpose: the first is what the collapsed text box shows, and the second holds the
// reason a known cause is recognised by. The tests send it with a trailing line break and expect
// it back without one.
const QByteArray ownerRefusal =
    "Exception occurred while executing 'set-device-owner':\n"
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device.";

// One listed device: its serial and adb's state word.
struct Listed {
    // May occur more than once in a listing, which is how the tests model devices that cannot be
    // told apart.
    QString serial;
    // The word adb prints for a device that is ready for commands; other words, such as
    // "unauthorized" or "offline", make the device listed but not Connected.
    QByteArray state = "device";
};

// The result depends on the serial alone within a run, so the fake's answer and the test's
// expectation agree without storing anything. The remainder is at most 999999, so the number stays
// between 354543277000000 and 354543277999999 and keeps its fifteen digits.
QString imeiOf(const QString& serial) {
    // Fifteen digits of its own for every serial.
    return QString::number(354543277000000LL + qHash(serial) % 1000000);
}

// The whole wizard on an AppState whose only ADB is a fake one on the search path; every
// Connected device answers the whole sequence with an IMEI of its own.
class BatchTest : public ThemedTest {
protected:
    // Lists `devices`; each Connected one answers the whole sequence until the test says
    // otherwise.
    void list(const QList<Listed>& devices) {
        QByteArray lines;
        for (const Listed& device : devices) {
            lines += device.serial.toUtf8() + '\t' + device.state + '\n';
            // Devices in another state get no answers for the provisioning commands, since the
            // batch is expected to leave them alone.
            if (device.state == "device") {
                answerTheSequence(adb, device.serial, imeiOf(device.serial));
            }
        }
        adb.on({"devices"}, {.stdOut = "List of devices attached\n" + lines});
    }

    // For tests that need no special answers. A test that makes a device fail calls list(), then
    // overrides the answer, then calls the open() without arguments, so that the override is in
    // place before the wizard first runs adb.
    void open(const QList<Listed>& devices) {
        list(devices);
        open();
    }

    // The wizard, moved on to the selection screen once it has listed the devices.
    void open() {
        // Has to come before the AppState is made, which finds its adb through this platform. The
        // folder given here is also the one the record line is later expected to open.
        platform.findAdbOnSearchPath(adb.path(), folder.path());
        auto appState = makeTestAppState(platform);
        // Taken before ownership moves into the app. From then on the pointer is borrowed and is
        // valid until app is reset.
        state = appState.get();
        app = showSetupApp(std::move(appState));
        // The wizard starts on the guide, and its Continue button puts the selection screen on top
        // of it; the click is handled synchronously, so the new top can be read right away.
        auto* guide = qobject_cast<ConnectionGuideScreen*>(app->screens().top());
        QTest::mouseClick(guide->continueButton(), Qt::LeftButton);
        selection = qobject_cast<DeviceSelectionScreen*>(app->screens().top());
        ASSERT_NE(selection, nullptr);
        // The listing comes from a separate process, so the button and the device cards cannot be
        // relied on before it has arrived.
        ASSERT_TRUE(waitUntil([this] { return listed(); }));
    }

    // Both halves are needed: a value alone could still belong to an earlier reading while a new
    // one is under way, and a finished reading alone need not have produced a value.
    bool listed() const {
        return !state->devicesCell.current().computing &&
               state->devicesCell.current().value.has_value();
    }

    // The button object exists even while it is hidden, so tests ask for its visibility instead of
    // testing for null.
    TextButton* provisionAllButton() const { return selection->refreshRow()->provisionAllButton(); }

    // Presses "Provision All Connected"; records what every row shows now (before the batch
    // started) and at every change of the batch.
    BatchProvisioningScreen* provisionAll() {
        QTest::mouseClick(provisionAllButton(), Qt::LeftButton);
        auto* screen = qobject_cast<BatchProvisioningScreen*>(app->screens().top());
        // A null result means that the click did not lead to the batch screen. The callers turn it
        // into a fatal failure, which a function that returns a value cannot do with an ASSERT
        // macro.
        if (!screen) return nullptr;
        record(*screen);
        // The screen is the context object, so the connection ends when the screen is deleted and
        // record() is not called with a screen that is gone.
        QObject::connect(&state->batchCell, &Cell::changed, screen,
                         [this, screen] { record(*screen); });
        return screen;
    }

    // A copy of what a row displayed at one moment. The rows are updated in place, so keeping
    // pointers to them would leave just the final state to check.
    struct RowShown {
        Look look;
        QString status;
        std::optional<qreal> bar;  // nothing: no bar shown
        bool spinning;
        QString accessibleName;
    };

    // A change in one device takes a snapshot of all rows, so a row's list can hold the same state
    // several times in succession; readers of the list have to allow for that.
    void record(BatchProvisioningScreen& screen) {
        for (BatchDeviceRow* row : screen.rows()) {
            // Visibility is asked relative to the row, so the answer does not depend on whether
            // the row itself or its window is on the screen at the moment.
            const bool barShown = row->progressBar()->isVisibleTo(row);
            // Keyed by serial, so two rows that share a serial would put their snapshots into one
            // list. The tests that read the history use devices with different serials.
            shown[row->serial()].append(
                RowShown{row->look(), row->statusText(),
                         barShown ? row->progressBar()->value() : std::nullopt,
                         row->spinner()->isVisibleTo(row), accessibleName(row)});
        }
        summaries.append(screen.summary()->text());
    }

    // Borrowed from the state, and null before a batch has started and again after its screen has
    // been left.
    ProvisioningBatch* batch() const { return state->batchCell.get().get(); }

    bool waitUntilEnded() {
        // Without a batch the condition stays false, so a batch that never started is reported as
        // a failure and does not count as ended.
        const bool ended = waitUntil([this] { return batch() && !batch()->isRunning(); });
        // Widgets added to a shown page show once the events posted for them are handled.
        QCoreApplication::processEvents();
        return ended;
    }

    // Counts by position: the serial is argument 1 and the command argument 2. A call such as
    // "devices" has one argument, for which value(1) gives an empty string instead of failing, so
    // it is not counted for a device.
    int commandsOf(const QString& deviceSerial, const QString& command) const {
        int count = 0;
        for (const QStringList& args : adb.invocations())
            count += args.value(1) == deviceSerial && args.value(2) == command;
        return count;
    }

    // Compares the whole argument list, so commands sent to a device do not count as listings.
    int listings() const {
        int count = 0;
        for (const QStringList& args : adb.invocations()) count += args == QStringList{"devices"};
        return count;
    }

    // Objects passed to deleteLater() are not destroyed by a plain processEvents() at the same
    // loop level. Sending the deferred deletions explicitly, with null meaning all receivers,
    // makes them happen now.
    static void flushDeletions() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void TearDown() override {
        // A run left going would outlive the fake adb's folder.
        if (batch()) {
            EXPECT_TRUE(waitUntilEnded());
        }
        // The state is null when a test stopped before open() had made it. A listing still in
        // progress also runs the fake adb, so it is waited for as well.
        if (state) {
            EXPECT_TRUE(waitUntil([this] { return !state->devicesCell.current().computing; }));
        }
        // Destroys the wizard and the AppState with it, so state, selection and the screens must
        // not be used after this line. That is why both waits come first.
        app.reset();
    }

    QTemporaryDir folder;
    // Declared before app and therefore destroyed after it, so the fake executable is there for as
    // long as the wizard may use it.
    FakeAdb adb;
    FakePlatform platform;
    // Borrowed: the app owns the object.
    AppState* state = nullptr;
    std::unique_ptr<SetupApp> app;
    // Borrowed from the app's screen stack, where it stays underneath while the batch screen is
    // open.
    DeviceSelectionScreen* selection = nullptr;
    // The snapshots for each serial, oldest first, beginning with the state before the batch
    // started.
    QMap<QString, QList<RowShown>> shown;
    QStringList summaries;
};

// --- The button in the refresh row --------------------------------------------------------

struct ButtonCase {
    const char* name;
    QList<Listed> listed;
    std::optional<QString> label;  // nothing: hidden
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class ProvisionAllButton : public BatchTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(ProvisionAllButton, CountsTheConnectedDevicesWithASerialOfTheirOwn) {
    const ButtonCase& c = GetParam();
    open(c.listed);
    TextButton* button = provisionAllButton();
    ASSERT_NE(button, nullptr);
    // Checked relative to the selection screen, so a hidden parent in between would count as
    // hidden too.
    EXPECT_EQ(button->isVisibleTo(selection), c.label.has_value());
    if (!c.label) return;
    EXPECT_EQ(button->text(), *c.label);
    EXPECT_EQ(accessibleName(button), *c.label);
    EXPECT_EQ(button->icon(), Icon::autoProvision);
    // At the right of the refresh row, after the device count.
    RefreshRow* row = selection->refreshRow();
    EXPECT_GT(button->x(), row->refreshButton()->x());
    // The rectangle's right() is its last column, hence the + 1; the button may end at most one
    // unit short of the row's edge.
    EXPECT_GE(button->geometry().right() + 1, row->width() - 1);
    const QString count = row->countText();
    // The count covers all listed devices while the button counts those it would provision: for
    // twoConnected the row says "4 devices found" next to "(2)".
    EXPECT_EQ(count, QStringLiteral("%1 devices found").arg(c.listed.size()));
}

// Shared by the listings below as a device that is present but cannot be provisioned.
const Listed unauthorized{QStringLiteral("emulator-5554"), "unauthorized"};
const Listed offline{QStringLiteral("192.168.1.20:5555"), "offline"};

// The button appears from two usable devices on. A serial that occurs twice disqualifies both of
// its devices, so three devices of which two share leave one and hide the button, while four leave
// two and show "(2)". The last case shows that an unauthorized entry disqualifies a Connected one
// with the same serial, too: just R58M2 remains.
INSTANTIATE_TEST_SUITE_P(
    Listings, ProvisionAllButton,
    testing::Values(
        ButtonCase{"noneConnected", {unauthorized, offline}, std::nullopt},
        ButtonCase{"oneConnected", {{"R58M1"}, unauthorized, offline}, std::nullopt},
        ButtonCase{"twoConnected",
                   {unauthorized, {"R58M1"}, offline, {"R58M2"}},
                   QStringLiteral("Provision All Connected (2)")},
        ButtonCase{"fiveConnected",
                   {{"A1"}, {"A2"}, unauthorized, {"A3"}, {"A4"}, offline, {"A5"}},
                   QStringLiteral("Provision All Connected (5)")},
        ButtonCase{"twoSharingASerial", {{"0123456789ABCDEF"}, {"0123456789ABCDEF"}}, std::nullopt},
        ButtonCase{"threeOfWhichTwoShare",
                   {{"0123456789ABCDEF"}, {"R58M1"}, {"0123456789ABCDEF"}},
                   std::nullopt},
        ButtonCase{"fourOfWhichTwoShare",
                   {{"0123456789ABCDEF"}, {"R58M1"}, {"0123456789ABCDEF"}, {"R58M2"}},
                   QStringLiteral("Provision All Connected (2)")},
        ButtonCase{"connectedSharingWithAnUnauthorized",
                   {{"R58M1"}, {"R58M2"}, {"R58M1", "unauthorized"}},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes from two devices to three and then to one, so both the number in the label and the
// disappearance of the button are seen to follow a new reading.
TEST_F(BatchTest, TheButtonFollowsANewListing) {
    open({{"R58M1"}, {"R58M2"}});
    EXPECT_TRUE(provisionAllButton()->isVisibleTo(selection));
    adb.on({"devices"}, {.stdOut = "List of devices attached\nR58M1\tdevice\nR58M3\tdevice\n"
                                   "R58M4\tdevice\n"});
    // The new answer must be in place before this, because invalidating is what causes the list to
    // be read again.
    state->devicesCell.invalidate();
    ASSERT_TRUE(waitUntil(
        [this] { return provisionAllButton()->text() == "Provision All Connected (3)"; }));
    adb.on({"devices"}, {.stdOut = "List of devices attached\nR58M1\tdevice\n"});
    state->devicesCell.invalidate();
    EXPECT_TRUE(waitUntil([this] { return !provisionAllButton()->isVisibleTo(selection); }));
}

// --- The batch screen ------------------------------------------------------------------------

TEST_F(BatchTest, PressingItPushesTheBatchScreenWithTheConnectedDevicesInListOrder) {
    open({{"R58M1"}, unauthorized, {"R58M2"}, offline, {"R58M3"}});
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    // The guide, the selection and the batch screen on top of them.
    EXPECT_EQ(app->screens().depth(), 3);
    EXPECT_EQ(screen->findChild<WizardHeader*>()->subtitle(),
              QStringLiteral("Device Provisioning"));
    EXPECT_EQ(screen->findChild<StepIndicator*>()->currentStep(), 1);
    EXPECT_EQ(screen->heading()->title(), QStringLiteral("Provisioning 3 Devices"));
    QStringList serials;
    for (BatchDeviceRow* row : screen->rows()) serials.append(row->serial());
    EXPECT_EQ(serials, (QStringList{"R58M1", "R58M2", "R58M3"}));
    // Compares each row with the one above it, so the order on the screen is checked as well as
    // the order in the list.
    for (int index = 1; index < screen->rows().size(); ++index)
        EXPECT_GT(screen->rows()[index]->y(), screen->rows()[index - 1]->y());

    // The commands are counted after the end: while the batch is running, a missing install could
    // simply not have been sent yet.
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(commandsOf("emulator-5554", "install") + commandsOf("192.168.1.20:5555", "install"),
              0);
    for (const QString& serial : serials) EXPECT_EQ(commandsOf(serial, "install"), 1);
}

// What a row shows at each moment of its run, in order.
struct StepCase {
    // One state of a row that the test looks for in the recorded history, together with the bar,
    // spinner and look that must have been shown with it.
    const char* name;
    Look look;
    QString status;
    std::optional<qreal> bar;
    bool spinning;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class RowDuringTheRun : public BatchTest, public testing::WithParamInterface<StepCase> {};

// The steps pass too quickly to be caught while they happen, so the batch runs to its end first
// and the recorded snapshots are searched afterwards.
TEST_P(RowDuringTheRun, ShowsTheStatusLineAndTheBarOfItsStep) {
    const StepCase& c = GetParam();
    open({{"R58M1"}, {"R58M2"}});
    ASSERT_NE(provisionAll(), nullptr);
    ASSERT_TRUE(waitUntilEnded());
    const QList<RowShown>& seen = shown.value("R58M1");
    // Finds the first snapshot with the status. The other values are compared in that same
    // snapshot, so a bar that lags behind the status text is noticed.
    const auto match = std::find_if(seen.begin(), seen.end(),
                                    [&](const RowShown& one) { return one.status == c.status; });
    ASSERT_NE(match, seen.end()) << "the row never showed " << c.status.toStdString();
    EXPECT_EQ(match->look, c.look);
    EXPECT_EQ(match->bar, c.bar);
    EXPECT_EQ(match->spinning, c.spinning);
    EXPECT_EQ(match->accessibleName, QStringLiteral("R58M1: ") + c.status);
}

// The bar moves by a fifth per step, from 0.0 while waiting to 0.8 at the reboot. It does not show
// 1.0 at the end: a provisioned row has no bar, which is what the empty value stands for. A
// waiting row shows an empty bar but no spinner yet.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, RowDuringTheRun,
    testing::Values(
        StepCase{"waiting", Look::waiting, QStringLiteral("Waiting..."), 0.0, false},
        StepCase{"extractingApk", Look::running, QStringLiteral("Extracting APK..."), 0.2, true},
        StepCase{"installingApk", Look::running, QStringLiteral("Installing APK on device..."), 0.4,
                 true},
        StepCase{"settingDeviceOwner", Look::running, QStringLiteral("Setting device owner..."),
                 0.6, true},
        StepCase{"rebooting", Look::running, QStringLiteral("Rebooting device..."), 0.8, true},
        StepCase{"provisioned", Look::provisioned, QStringLiteral("Provisioned"), std::nullopt,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, ARowGoesThroughItsStepsInOrder) {
    open({{"R58M1"}, {"R58M2"}});
    ASSERT_NE(provisionAll(), nullptr);
    ASSERT_TRUE(waitUntilEnded());
    QStringList statuses;
    for (const RowShown& one : shown.value("R58M2")) {
        // Leaves out repetitions that follow each other, which come from changes of the other
        // device. A status that came back later would still be added, so a step backwards would
        // make the comparison fail.
        if (statuses.isEmpty() || statuses.last() != one.status) statuses.append(one.status);
    }
    EXPECT_EQ(statuses,
              (QStringList{"Waiting...", "Extracting APK...", "Installing APK on device...",
                           "Setting device owner...", "Rebooting device...", "Provisioned"}));
}

// How a row ends.
struct EndCase {
    const char* name;
    // Changes one device's answers; the device is "R58M1", listed with "R58M2".
    std::function<void(FakeAdb&)> arrange;
    // The row under test is the first one, so the device whose outcome matters has to be listed
    // first.
    QList<Listed> listed;
    Look look;
    QString status;
    // Whether the row offers an IMEI to copy; a device can be provisioned without one.
    bool imei;
    QStringList causeWords;      // empty: no cause shown
    std::optional<QString> box;  // the raw text box's whole text; nothing: no box
    bool collapsed;              // the box shows the first line only, with Show more
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RowAtTheEnd : public BatchTest, public testing::WithParamInterface<EndCase> {};

// One test covers all outcomes, and it returns early where a case has no text box or a box that
// does not expand. A check that applies to all cases therefore belongs above those returns.
TEST_P(RowAtTheEnd, ShowsTheOutcomeInTheResultCardsColours) {
    const EndCase& c = GetParam();
    list(c.listed);
    // After list(), so that it replaces the good answer given there, and before open(), which
    // starts using adb.
    c.arrange(adb);
    open();
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntilEnded());
    BatchDeviceRow* row = screen->rows().first();
    const QString serial = row->serial();
    EXPECT_EQ(row->look(), c.look);
    EXPECT_EQ(row->statusText(), c.status);
    EXPECT_EQ(accessibleName(row), serial + QStringLiteral(": ") + c.status);
    EXPECT_FALSE(row->progressBar()->isVisibleTo(row));
    EXPECT_FALSE(row->spinner()->isVisibleTo(row));
    // The expected tint in full opacity: one colour for a provisioned device and another for a
    // failed one.
    const QRgb tint = c.look == Look::provisioned ? 0xFF22C55E : 0xFFEF4444;
    EXPECT_EQ(row->tint(), tint);
    // Tinted like the result cards: the tint at 10 % over the page, edged at 30 %.
    const QImage image = render(*screen);
    // Four units below the row's top edge, which is past the border and above the content. The
    // point is converted because the image shows the whole screen and not just the row.
    const QPoint inside = row->mapTo(screen, QPoint(row->width() / 2, 4));
    // For a provisioned row the red channel, for example, goes from 245 on the page to about 224,
    // nine tenths of 245 plus a tenth of 34.
    EXPECT_TRUE(colourNear(image, inside, blend(QColor(0xF5F4F1), QColor::fromRgb(tint), 0.10)));

    if (c.imei) {
        ASSERT_NE(row->imeiValue(), nullptr);
        EXPECT_EQ(row->imeiValue()->label(), QStringLiteral("IMEI"));
        EXPECT_EQ(row->imeiValue()->value(), imeiOf(serial));
        EXPECT_EQ(row->imeiValue()->copyButton()->toolTip(),
                  QStringLiteral("Copy IMEI of ") + serial);
        EXPECT_EQ(accessibleName(row->imeiValue()->copyButton()),
                  QStringLiteral("Copy IMEI of ") + serial);
    } else {
        // Without an IMEI the whole control is missing, so there is no empty value and no copy
        // button to reach.
        EXPECT_EQ(row->imeiValue(), nullptr);
    }

    if (c.causeWords.isEmpty()) {
        EXPECT_EQ(row->causeLabel(), nullptr);
    } else {
        ASSERT_NE(row->causeLabel(), nullptr);
        // Just the telling words are looked for, so the explanation can be reworded as long as it
        // still names the cause and the remedy.
        for (const QString& word : c.causeWords)
            EXPECT_TRUE(row->causeLabel()->text().contains(word)) << word.toStdString();
    }

    // A failure need not come with text from a device: one with a shared serial is never asked and
    // has a cause but nothing to quote.
    if (!c.box) {
        EXPECT_EQ(row->errorBox(), nullptr);
        return;
    }
    ErrorTextBox* box = row->errorBox();
    ASSERT_NE(box, nullptr);
    // The box keeps the whole text even while it is collapsed; its label holds the part that is
    // shown.
    EXPECT_EQ(box->text(), *c.box);
    EXPECT_TRUE(box->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(drawsMonospaced(box->label()->font()));
    if (row->causeLabel()) {
        EXPECT_LT(row->causeLabel()->y(), box->y()) << "the cause comes first";
    }
    // Text that is a single line has nothing to hide, so the box must not offer a button at all.
    if (!c.collapsed) {
        EXPECT_EQ(box->label()->text(), *c.box);
        EXPECT_EQ(box->expandButton(), nullptr);
        return;
    }
    // section() with 0, 0 takes everything before the first line break, here the line "Exception
    // occurred while executing 'set-device-owner':".
    EXPECT_EQ(box->label()->text(), c.box->section(u'\n', 0, 0));
    ASSERT_NE(box->expandButton(), nullptr);
    EXPECT_EQ(box->expandButton()->text(), QStringLiteral("Show more"));
    EXPECT_EQ(accessibleName(box->expandButton()), QStringLiteral("Show more"));
    QTest::mouseClick(box->expandButton(), Qt::LeftButton);
    EXPECT_EQ(box->label()->text(), *c.box);
    EXPECT_EQ(box->expandButton()->text(), QStringLiteral("Show less"));
    // Clicking again must lead back to the first state, so the button works as a toggle and not
    // just once.
    QTest::mouseClick(box->expandButton(), Qt::LeftButton);
    EXPECT_EQ(box->label()->text(), c.box->section(u'\n', 0, 0));
}

const QList<Listed> twoDevices{{"R58M1"}, {"R58M2"}};

// The two refusals differ in whether the program knows the text: for the accounts message it adds
// an explanation above the quote, for the made-up install failure it shows the device's words
// alone. The shared serial is the reverse, an explanation without a quote.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RowAtTheEnd,
    testing::Values(EndCase{"provisionedWithImei",
                            [](FakeAdb&) {},
                            twoDevices,
                            Look::provisioned,
                            QStringLiteral("Provisioned"),
                            true,
                            {},
                            std::nullopt,
                            false},
                    EndCase{"provisionedWithoutImei",
                            [](FakeAdb& adb) {
                                // A well-formed answer with no digits of an IMEI in it. The device
                                // still counts as provisioned, so failing to read the number must
                                // not fail the run.
                                adb.on(onDevice("R58M1", {"shell", "service"}),
                                       {.stdOut = "Result: Parcel(00000000 '....')\n"});
                            },
                            twoDevices,
                            Look::provisioned,
                            QStringLiteral("Provisioned"),
                            false,
                            {},
                            std::nullopt,
                            false},
                    EndCase{"refusedOwnerWithAKnownCause",
                            [](FakeAdb& adb) {
                                // Replaces the answer to this one command; the steps before it
                                // still succeed, so the run gets as far as setting the owner.
                                adb.on(onDevice("R58M1", {"shell", "dpm", "set-device-owner"}),
                                       {.exitCode = 255, .stdErr = ownerRefusal + "\n"});
                            },
                            twoDevices,
                            Look::failed,
                            QStringLiteral("Failed"),
                            false,
                            {QStringLiteral("Google account"), QStringLiteral("factory reset")},
                            QString(ownerRefusal),
                            true},
                    EndCase{"refusedInstallWithAnUnknownText",
                            [](FakeAdb& adb) {
                                // A text that matches no known cause. It must be shown unchanged
                                // except for the line break at its end.
                                adb.on(
                                    onDevice("R58M1", {"install"}),
                                    {.exitCode = 1, .stdErr = "Failure [SOMETHING_NEW, code 7]\n"});
                            },
                            twoDevices,
                            Look::failed,
                            QStringLiteral("Failed"),
                            false,
                            {},
                            QStringLiteral("Failure [SOMETHING_NEW, code 7]"),
                            false},
                    EndCase{"sharedSerial",
                            [](FakeAdb&) {},
                            QList<Listed>{
                                {"0123456789ABCDEF"}, {"R58M1"}, {"0123456789ABCDEF"}, {"R58M2"}},
                            Look::failed,
                            QStringLiteral("Failed"),
                            false,
                            {sharedText},
                            std::nullopt,
                            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, DevicesSharingASerialAreNeverAskedAndLeftOutOfTheCounts) {
    open({{"0123456789ABCDEF"}, {"R58M1"}, {"0123456789ABCDEF"}, {"R58M2"}});
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    // The heading counts the devices that will be run, while the list below still has a row for
    // each of the four, so the user can see why two were left out.
    EXPECT_EQ(screen->heading()->title(), QStringLiteral("Provisioning 2 Devices"));
    EXPECT_EQ(screen->rows().size(), 4);
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("Provisioning 2 devices..."));
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(screen->rows()[0]->causeLabel()->text(), sharedText);
    EXPECT_EQ(screen->rows()[2]->causeLabel()->text(), sharedText);
    // Looks at all commands that were run, not just installs. A listing has no argument 1 and
    // gives an empty string here, which passes.
    for (const QStringList& args : adb.invocations())
        EXPECT_NE(args.value(1), QStringLiteral("0123456789ABCDEF"))
            << args.join(' ').toStdString();
    // The two shared rows look failed but are not in the numbers, hence "2 of 2". For the same
    // reason the button offers Done: there is no failed run to repeat.
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("2 of 2 provisioned"));
    EXPECT_EQ(screen->primaryButton()->label(), QStringLiteral("Done"));
}

// The summary, the record line and the bottom bar while the devices run and once they ended.
struct EndingCase {
    const char* name;
    // Must not contain R58M1: a refused install would end that device before its slow reboot, and
    // the batch would no longer be seen running.
    QStringList failing;  // serials refused at the install
    QString summary;
    QString primary;
    Icon icon;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class BatchEnding : public BatchTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(BatchEnding, SummaryRecordLineAndButtonsFollowTheRuns) {
    const EndingCase& c = GetParam();
    list({{"R58M1"}, {"R58M2"}, {"R58M3"}});
    // The refusals replace the good answers that list() has just given.
    for (const QString& serial : c.failing)
        adb.on(onDevice(serial, {"install"}), {.exitCode = 1, .stdErr = "Failure [X]\n"});
    // The first device is slow, so the batch is seen running: slow enough for the others to
    // end first where starting a process takes long (Wine).
    adb.on(onDevice("R58M1", {"reboot"}), {.delay = 2s});
    open();
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    // The checks up to the wait look at the screen before the event loop has run for long, so they
    // describe the batch at its start.
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("Provisioning 3 devices..."));
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_EQ(screen->primaryButton()->label(), QStringLiteral("Running..."));
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    EXPECT_EQ(screen->recordLine(), nullptr);
    // Two devices have ended at this point and R58M1 is still in its two-second reboot, so the
    // batch is partly done. The summary, Back and the record line must not change until the last
    // device is through.
    ASSERT_TRUE(waitUntil(
        [&] { return batch() && batch()->provisionedCount() + batch()->failedCount() >= 2; }));
    EXPECT_TRUE(batch()->isRunning());
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("Provisioning 3 devices..."));
    EXPECT_FALSE(screen->backButton()->isEnabled()) << "Back waits for every device";
    EXPECT_EQ(screen->recordLine(), nullptr) << "not every row is recorded yet";

    ASSERT_TRUE(waitUntilEnded());
    // Collects the final state of each device, so that a wrong summary is reported together with
    // the reason a run ended as it did.
    std::string errors;
    for (int index = 0; index < batch()->size(); ++index) {
        errors += batch()->entry(index).state.toString().toStdString() + "\n";
    }
    EXPECT_EQ(screen->summary()->text(), c.summary) << errors;
    EXPECT_TRUE(screen->backButton()->isEnabled());
    EXPECT_EQ(screen->primaryButton()->label(), c.primary);
    EXPECT_EQ(screen->primaryButton()->leadingIcon(), c.icon);
    EXPECT_TRUE(screen->primaryButton()->isEnabled());
    EXPECT_EQ(accessibleName(screen->primaryButton()), c.primary);
    RecordLine* line = screen->recordLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(screen));
    EXPECT_EQ(line->text(), QStringLiteral("Saved to the provisioning record"));
    // The line stands between the summary and the first row. The positions are mapped to the
    // screen first, because y() alone is relative to each widget's own parent.
    EXPECT_GT(line->mapTo(screen, QPoint()).y(), screen->summary()->mapTo(screen, QPoint()).y());
    EXPECT_LT(line->mapTo(screen, QPoint()).y(),
              screen->rows().first()->mapTo(screen, QPoint()).y());
    QTest::mouseClick(line->openButton(), Qt::LeftButton);
    // The fake platform notes the address instead of opening a file manager. Comparing the whole
    // list also shows that one click opened it exactly once.
    EXPECT_EQ(platform.openedUrls, (QList<QUrl>{QUrl::fromLocalFile(folder.path())}));
}

// A single failure is enough to change the button from Done to Retry Failed. The two numbers in
// the summary always add up to the three devices.
INSTANTIATE_TEST_SUITE_P(Outcomes, BatchEnding,
                         testing::Values(EndingCase{"allProvisioned",
                                                    {},
                                                    QStringLiteral("3 of 3 provisioned"),
                                                    QStringLiteral("Done"),
                                                    Icon::check},
                                         EndingCase{"oneFailed",
                                                    {"R58M2"},
                                                    QStringLiteral("2 of 3 provisioned, 1 failed"),
                                                    QStringLiteral("Retry Failed"),
                                                    Icon::refresh},
                                         EndingCase{"twoFailed",
                                                    {"R58M2", "R58M3"},
                                                    QStringLiteral("1 of 3 provisioned, 2 failed"),
                                                    QStringLiteral("Retry Failed"),
                                                    Icon::refresh}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, RetryFailedRunsOnlyTheFailedRowsAgainInPlace) {
    list({{"R58M1"}, {"R58M2"}, {"R58M3"}});
    adb.on(onDevice("R58M2", {"install"}), {.exitCode = 1, .stdErr = "Failure [X]\n"});
    open();
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntilEnded());
    // A copy of the pointers, kept to find out later whether the rows are still the same objects.
    QList<BatchDeviceRow*> rows = screen->rows();
    ASSERT_EQ(rows[1]->look(), Look::failed);

    // Has to happen before the click, or the second run would meet the refusal again.
    answerTheSequence(adb, "R58M2", imeiOf("R58M2"), 200ms);
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    // Compares addresses: a list that had been rebuilt with equal contents would fail here.
    EXPECT_EQ(screen->rows(), rows) << "the same rows, in place";
    EXPECT_EQ(rows[1]->look(), Look::running);
    // What the first attempt reported must go as soon as the second one starts, not when it ends.
    EXPECT_EQ(rows[1]->errorBox(), nullptr);
    EXPECT_EQ(rows[0]->look(), Look::provisioned);
    EXPECT_EQ(rows[2]->look(), Look::provisioned);
    // The summary speaks of the whole batch again, although one device is running.
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("Provisioning 3 devices..."));
    EXPECT_EQ(screen->primaryButton()->label(), QStringLiteral("Running..."));
    EXPECT_FALSE(screen->backButton()->isEnabled());

    // The retry had already put the batch back into its running state, as the checks above show,
    // so this wait cannot be satisfied by the end of the first run.
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(rows[1]->look(), Look::provisioned);
    EXPECT_EQ(screen->summary()->text(), QStringLiteral("3 of 3 provisioned"));
    EXPECT_EQ(commandsOf("R58M1", "install"), 1);
    // The refused install and the successful one; the other two devices keep their single install.
    EXPECT_EQ(commandsOf("R58M2", "install"), 2);
    EXPECT_EQ(commandsOf("R58M3", "install"), 1);
}

// Done and Back both return to the selection, which lists the devices again.
class LeavingTheBatch : public BatchTest, public testing::WithParamInterface<bool> {};

TEST_P(LeavingTheBatch, PopsToTheSelectionWhichReadsTheListAgain) {
    const bool done = GetParam();
    open({{"R58M1"}, {"R58M2"}});
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntilEnded());
    // Counted before leaving, so that the one extra reading can be told from those made while the
    // wizard was opened.
    const int before = listings();
    // Becomes null when the screen is destroyed, which the plain pointer would not show.
    QPointer<BatchProvisioningScreen> closed = screen;
    QTest::mouseClick(done ? screen->primaryButton() : screen->backButton(), Qt::LeftButton);
    // The screen is deleted through the event loop, so without this it could still exist at the
    // next check. From here on screen must not be used.
    flushDeletions();
    EXPECT_TRUE(closed.isNull());
    // The very screen the batch was started from, uncovered again and not built anew.
    EXPECT_EQ(app->screens().top(), selection);
    EXPECT_EQ(app->screens().depth(), 2);
    EXPECT_EQ(batch(), nullptr);
    // The new listing runs in its own process, so the test waits until it has been requested and
    // its result has arrived.
    EXPECT_TRUE(waitUntil([&] { return listings() == before + 1 && listed(); }));
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeavingTheBatch, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Done" : "Back"; });

TEST_F(BatchTest, CopyingAnImeiPutsItOnTheClipboardAndSaysSo) {
    open({{"R58M1"}, {"R58M2"}});
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntilEnded());
    // A known text goes in first, so that the IMEI found afterwards must come from the click.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The second row, so that a button which always copied the first device's IMEI would be
    // caught.
    QTest::mouseClick(screen->rows()[1]->imeiValue()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), imeiOf("R58M2"));
    EXPECT_TRUE(screen->snackBar()->isVisible());
    EXPECT_EQ(screen->snackBar()->message(), QStringLiteral("IMEI copied"));
}

TEST_F(BatchTest, EveryControlHasAName) {
    list({{"R58M1"}, {"R58M2"}});
    // One success and one failure in the same batch bring the controls of both kinds of row onto
    // the screen: the copy button, the expanding text box and Retry Failed.
    adb.on(onDevice("R58M2", {"shell", "dpm", "set-device-owner"}),
           {.exitCode = 255, .stdErr = ownerRefusal + "\n"});
    open();
    BatchProvisioningScreen* screen = provisionAll();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntilEnded());
    // Searches all levels below the screen, so buttons inside the rows and the bottom bar are
    // included. Hidden ones are passed over, and the class name in the message tells which kind of
    // button lacks a name.
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(screen)) {
            EXPECT_FALSE(accessibleName(button).isEmpty()) << button->metaObject()->className();
        }
    }
    EXPECT_EQ(accessibleName(screen->rows()[0]), QStringLiteral("R58M1: Provisioned"));
    EXPECT_EQ(accessibleName(screen->rows()[1]), QStringLiteral("R58M2: Failed"));
    EXPECT_EQ(accessibleName(screen->backButton()), QStringLiteral("Back"));
    EXPECT_EQ(accessibleName(screen->primaryButton()), QStringLiteral("Retry Failed"));
}

}  // namespace
