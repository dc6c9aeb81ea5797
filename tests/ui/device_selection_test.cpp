// The device selection screen's body on an AppState whose ADB is a fake script: what the device
// list shows, the status vocabulary, the hints, the device count and the two kinds of refresh.
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QtTest/QTest>

#include "adb/adb_errors.h"
#include "selection_rig.h"
#include "ui/controls/app_button.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/hint_box.h"
#include "ui/controls/spinner.h"
#include "ui/selection/adb_missing_panel.h"
#include "ui/selection/device_card.h"
#include "ui/selection/device_list.h"
#include "ui/selection/device_list_empty_view.h"
#include "ui/selection/device_list_error_view.h"
#include "ui/selection/refresh_row.h"
#include "ui/selection/status_badge.h"

using namespace std::chrono_literals;

namespace {

// The border animation test repeats this value as a literal, so the two have to change together.
// QColor takes a six-digit number as fully opaque.
const QColor brand(0x3D8A5A);
// Doubles as the expected pixel where a card draws no mark, and as the base that translucent tints
// are blended over.
const QColor surface(0xFFFFFF);

// isVisibleTo() asks whether a label would show if root did, so a label hidden below root is left
// out even when the window is not on screen. The order comes from the object tree and not from
// screen positions, so moving a label's creation can break an expected list.
QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root)) texts.append(label->text());
    }
    return texts;
}

// Keeps the order and any repeats, so comparing with a list of serials checks the number and order
// of the cards as well.
QStringList serialsOf(const QList<DeviceCard*>& cards) {
    QStringList serials;
    for (DeviceCard* card : cards) serials.append(card->device().serial);
    return serials;
}

// Qt can return no interface for a widget. The empty string then makes a comparison fail instead
// of crashing the test.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

class DeviceSelectionTest : public SelectionRig {
protected:
    // Needs a live screen: call it after open(), and not once a test has set screen to null.
    DeviceList& deviceList() { return *screen->deviceList(); }
    DeviceList::View shownView() { return deviceList().view(); }
    // The view alone proves little, because old cards and old errors stay up while a re-read runs.
    // Asking settled() in the same poll makes the match count once the reading is over.
    bool waitForView(DeviceList::View view) {
        return waitUntil([&] { return settled() && shownView() == view; });
    }
    // Gives nullptr when no card has the serial. A changed list can bring new card widgets, so
    // look the card up again after a re-read instead of keeping the pointer.
    DeviceCard* card(const QString& serial) {
        for (DeviceCard* c : deviceList().cards())
            if (c->device().serial == serial) return c;
        return nullptr;
    }
    // Works from the card's own size, so it also serves a card that a test builds outside the
    // list.
    void clickCard(DeviceCard* card) {
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    }
};

// --- What the list shows --------------------------------------------------------------------

struct ViewCase {
    const char* name;
    QByteArray devicesOutput;  // the fake adb's answer to `devices`
    // When the answers run out, later searches find ADB, so {} stands for a machine that has it
    // from the start. {true, false} lets the services list devices while the second search comes
    // up empty.
    QList<bool> adbFound;      // answers to the searches for ADB, the services' search first
    DeviceList::View view;
    QStringList texts;  // shown in the view, in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class DeviceListViews : public DeviceSelectionTest,
                        public ::testing::WithParamInterface<ViewCase> {};

TEST_P(DeviceListViews, ShowsTheViewOfTheListAndTheAdbPath) {
    adb.on({"devices"}, {.stdOut = GetParam().devicesOutput});
    // The first search and the first listing follow from open(), so the answers and the adb script
    // have to be in place before it.
    adbFound = GetParam().adbFound;
    open();
    ASSERT_TRUE(waitForView(GetParam().view))
        << int(shownView()) << " "
        << state->devicesCell.current().error.value_or(QString()).toStdString();
    // The devicesListed case expects {}, which means that the cards view has no visible QLabel at
    // all.
    EXPECT_EQ(visibleTexts(deviceList().viewWidget()), GetParam().texts);
}

const QString emptyMessage = QStringLiteral(
    "Connect an Android device via USB and enable USB debugging in Developer Options.");
const QString panelMessage = QStringLiteral(
    "Android Debug Bridge (ADB) is required to communicate with devices. Download it "
    "automatically or install Android SDK platform-tools manually.");
const QString sourceLine =
    QStringLiteral("Source: https://developer.android.com/tools/releases/platform-tools");

// An empty listing gives the empty view or the missing panel depending on the second search. When
// the services find no ADB, that same search decides between the panel and the plain error:
// {false, false} gives the panel, {false, true} the error. The byte \xff can't occur in UTF-8, so
// listingFailed fails while its output is decoded. The names become parts of test names, so they
// have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, DeviceListViews,
                         ::testing::Values(ViewCase{"devicesListed",
                                                    "List of devices attached\nR58M123\tdevice\n",
                                                    {},
                                                    DeviceList::View::cards,
                                                    {}},
                                           ViewCase{"emptyListWithAdb",
                                                    "List of devices attached\n",
                                                    {},
                                                    DeviceList::View::empty,
                                                    {"No devices found", emptyMessage}},
                                           ViewCase{"emptyListWithoutAdbPath",
                                                    "List of devices attached\n",
                                                    {true, false},
                                                    DeviceList::View::adbMissing,
                                                    {"ADB Not Found", panelMessage, sourceLine}},
                                           ViewCase{"noAdbAnywhere",
                                                    "",
                                                    {false, false},
                                                    DeviceList::View::adbMissing,
                                                    {"ADB Not Found", panelMessage, sourceLine}},
                                           ViewCase{"adbNotFoundButThePathHasOne",
                                                    "",
                                                    {false, true},
                                                    DeviceList::View::error,
                                                    {"ADB Not Found", "ADB not found in PATH"}},
                                           ViewCase{"listingFailed",
                                                    "List of devices attached\n\xff\tdevice\n",
                                                    {},
                                                    DeviceList::View::error,
                                                    {"Error",
                                                     "ADB standard output is not valid UTF-8"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceSelectionTest, ScanningViewShowsWhileTheFirstReadRuns) {
    // The one-second answer holds the first read open long enough for the checks below to run
    // before it ends.
    list("R58M123\tdevice\n", 1000ms);
    open();
    // The call is counted when it starts, not when it answers, so from here the read is known to
    // be under way.
    ASSERT_TRUE(waitUntil([&] { return invocationsOf("devices") == 1; }));
    EXPECT_EQ(shownView(), DeviceList::View::scanning);
    EXPECT_EQ(visibleTexts(deviceList().viewWidget()), QStringList{"Scanning for devices..."});
    EXPECT_NE(deviceList().viewWidget()->findChild<Spinner*>(), nullptr);
    // Before any value has arrived the count reads zero; the row has no separate text for
    // scanning.
    EXPECT_EQ(screen->refreshRow()->countText(), "0 devices found");
    EXPECT_TRUE(waitForView(DeviceList::View::cards));
}

// Builds the error view directly, without a screen or a listing, so that text and flag can be
// paired freely. The flag picks title and icon, and the text is passed through as the message.
TEST_F(DeviceSelectionTest, ErrorTitleAndIconFollowTheKindOfTheError) {
    const struct {
        QString text;
        bool adbMissing;
        QString title;
        Icon icon;
    } cases[] = {
        {"ADB not found in PATH", true, "ADB Not Found", Icon::adbMissing},
        {AdbTimeoutException({"devices"}, 30s).text(), false, "Error", Icon::alert},
        {"ADB standard output is not valid UTF-8", false, "Error", Icon::alert},
        // Words alone do not make the kind.
        {"adb not found in the archive", false, "Error", Icon::alert},
    };
    for (const auto& c : cases) {
        // Declared before the view because the view's callback refers to it, and inside the loop
        // so that each case counts from zero.
        int retries = 0;
        DeviceListErrorView view(c.text, c.adbMissing, [&] { ++retries; });
        EXPECT_EQ(view.title(), c.title) << c.text.toStdString();
        EXPECT_EQ(view.message(), c.text);
        EXPECT_EQ(view.icon(), c.icon);
        // Both kinds of error share this red; the icon's shape and the title tell them apart.
        EXPECT_EQ(view.tile()->iconColour(), QColor(0xEF4444).rgb());
        EXPECT_EQ(view.retryButton()->label(), "Retry");
        EXPECT_EQ(view.retryButton()->variant(), AppButtonVariant::secondary);
        EXPECT_EQ(view.retryButton()->leadingIcon(), Icon::refresh);
        QTest::mouseClick(view.retryButton(), Qt::LeftButton);
        EXPECT_EQ(retries, 1);
    }
}

// --- Re-reads keep what was shown -------------------------------------------------------------

TEST_F(DeviceSelectionTest, OldCardsStayWhileTheListIsReadAgain) {
    list("A1\tdevice\nB2\tdevice\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    // These are pointers, so the later comparison asks for the very same widgets and not just for
    // equal serials.
    const QList<DeviceCard*> before = deviceList().cards();
    // Scripted before invalidate(), so that the re-read gets this slow answer and there is time to
    // look at the screen during it.
    list("C3\tdevice\n", 1000ms);
    state->devicesCell.invalidate();
    ASSERT_TRUE(waitUntil([&] { return invocationsOf("devices") == 2; }));
    // Shows that the checks up to the next wait really fall within the re-read; after it they
    // would say nothing about keeping old cards.
    EXPECT_TRUE(state->devicesCell.current().computing);
    EXPECT_EQ(deviceList().cards(), before) << "the cards were rebuilt during the re-read";
    EXPECT_EQ(deviceList().findChildren<Spinner*>().size(), 0);
    // Until the new answer arrives the count stays with the two earlier devices, in step with the
    // cards.
    EXPECT_EQ(screen->refreshRow()->countText(), "2 devices found");
    // Waiting for exactly C3 also proves that A1 and B2 are gone, since the whole list is
    // compared.
    ASSERT_TRUE(waitUntil([&] { return serialsOf(deviceList().cards()) == QStringList{"C3"}; }));
    EXPECT_EQ(screen->refreshRow()->countText(), "1 device found");
}

TEST_F(DeviceSelectionTest, OldErrorStaysWhileRetryReadsAgain) {
    adb.on({"devices"}, {.stdOut = "\xff"});
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::error));
    // QPointer turns null if the view is deleted, so a new view that happened to get the same
    // address could not pass for the old one.
    QPointer<QWidget> errorView = deviceList().viewWidget();
    list("A1\tdevice\n", 1000ms);
    // The cast relies on the wait above: in the error view the widget is a DeviceListErrorView.
    QTest::mouseClick(static_cast<DeviceListErrorView*>(errorView.data())->retryButton(),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return invocationsOf("devices") == 2; }));
    EXPECT_EQ(deviceList().viewWidget(), errorView.data());
    EXPECT_EQ(shownView(), DeviceList::View::error);
    EXPECT_EQ(deviceList().findChildren<Spinner*>().size(), 0);
    EXPECT_TRUE(waitForView(DeviceList::View::cards));
    // Checked after the re-read has ended, so a restart run ahead of the reading would have been
    // counted by now.
    EXPECT_EQ(invocationsOf("kill-server"), 0) << "Retry restarts nothing";
}

TEST_F(DeviceSelectionTest, CardShowsTheStatusOfTheLatestList) {
    list("A1\tunauthorized\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    EXPECT_EQ(accessibleName(card("A1")), "A1, Unauthorized");
    // The technician accepts the USB debugging prompt; the list is read again.
    list("A1\tdevice\n");
    state->devicesCell.invalidate();
    // The second call is counted as soon as it starts; settled() adds that its answer has been
    // taken in.
    ASSERT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") == 2; }));
    ASSERT_NE(card("A1"), nullptr);
    EXPECT_EQ(card("A1")->findChild<StatusBadge*>()->label(), "Connected");
    EXPECT_EQ(accessibleName(card("A1")), "A1, Connected");
}

// --- The status vocabulary --------------------------------------------------------------------

struct StatusCase {
    const char* name;
    DeviceStatus status;
    QString label;
    QColor colour;
    // Whether a click puts the device into selectedDeviceCell.
    bool clickable;
    // Whether the card draws the round selection mark at its right end.
    bool mark;
    // Whether Next is enabled once the card has been clicked.
    bool next;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class StatusVocabulary : public DeviceSelectionTest,
                         public ::testing::WithParamInterface<StatusCase> {};

// The card stands outside the list but writes to the same selectedDeviceCell as the screen reads,
// so one click can be followed from the card through the state to the Next button. The look is
// sampled twice: before the click, and after the card has been told of the result.
TEST_P(StatusVocabulary, LabelColourClickMarkAndNext) {
    const StatusCase& c = GetParam();
    // With an empty listing the screen has no cards of its own, so the selection can come from the
    // card built below alone.
    list("");
    open();
    // usbReady never comes from a listing, so the card is built here as the list builds it.
    DeviceCard device(Device{"R58M123", "R58M123", c.status}, false,
                      [&](const Device& clicked) { state->selectedDeviceCell.set(clicked); });
    // No layout sizes this card, so the test fixes its width; the sample points below are worked
    // out from it.
    device.resize(600, device.sizeHint().height());
    device.show();
    EXPECT_EQ(accessibleName(&device), "R58M123, " + c.label);

    StatusBadge* badge = device.findChild<StatusBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->label(), c.label);
    const QImage badgeImage = render(*badge);
    // Three pixels in from the left edge at half height lies within the badge's dot, clear of the
    // label.
    EXPECT_TRUE(colourNear(badgeImage, {3, badgeImage.height() / 2}, c.colour, 8)) << "the dot";

    // The mark is 12 in from the right edge and has a radius of 12, so on a card 600 wide its
    // centre is at x = 576. A point 11 above the centre lies on the ring of an unselected mark. A
    // point 8 above lies inside the disc, which is filled once selected.
    const QPoint markCentre(device.width() - 12 - 12, device.height() / 2);
    const QColor unselectedMark = c.mark ? QColor(0xD1D0CD) : surface;
    EXPECT_TRUE(colourNear(render(device), markCentre - QPoint(0, 11), unselectedMark, 40));

    clickCard(&device);
    const auto& selected = state->selectedDeviceCell.get();
    // The cell starts out empty, so a value here can have come from the click alone.
    EXPECT_EQ(selected.has_value(), c.clickable);
    EXPECT_EQ(screen->nextButton()->isEnabled(), c.next);
    // The list marks the clicked card as the selected one.
    device.setSelected(selected.has_value());
    // The border changes gradually; a picture taken earlier would catch a colour between the two.
    ASSERT_TRUE(waitUntil([&] { return !device.isAnimating(); }));
    const QImage after = render(device);
    // An unauthorized card has the selected border but no mark, so this point has to stay the
    // surface colour even though the card is selected.
    EXPECT_TRUE(colourNear(after, markCentre - QPoint(0, 8), c.mark ? brand : surface, 40));
    EXPECT_TRUE(
        colourNear(after, {device.width() / 2, 1}, c.clickable ? brand : QColor(0xE5E4E1), 40))
        << "the border";
}

// Unauthorized is the row where the three flags part: it can be selected, which brings up its
// hint, yet it shows no mark and leaves Next disabled. Offline and unknown share one grey, so the
// label has to tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusVocabulary,
    ::testing::Values(StatusCase{"online", DeviceStatus::online, "Connected", QColor(0x22C55E),
                                 true, true, true},
                      StatusCase{"usbReady", DeviceStatus::usbReady, "USB Ready", QColor(0x06B6D4),
                                 true, true, true},
                      StatusCase{"offline", DeviceStatus::offline, "Offline", QColor(0x9C9B99),
                                 false, false, false},
                      StatusCase{"unauthorized", DeviceStatus::unauthorized, "Unauthorized",
                                 QColor(0xF59E0B), true, false, false},
                      StatusCase{"unknown", DeviceStatus::unknown, "Unknown", QColor(0x9C9B99),
                                 false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceSelectionTest, ClickingTheSelectedCardAgainKeepsItSelected) {
    list("A1\tdevice\nB2\tdevice\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    clickCard(card("B2"));
    // A second click must not work as a toggle: the cell keeps B2.
    clickCard(card("B2"));
    ASSERT_TRUE(state->selectedDeviceCell.get().has_value());
    EXPECT_EQ(state->selectedDeviceCell.get()->serial, "B2");
    EXPECT_TRUE(card("B2")->isSelected());
    EXPECT_FALSE(card("A1")->isSelected());
    // Selecting A1 has to unmark B2 too, because the cell holds one device at a time.
    clickCard(card("A1"));
    EXPECT_TRUE(card("A1")->isSelected());
    EXPECT_FALSE(card("B2")->isSelected());
}

struct KeyCase {
    const char* name;
    Qt::Key key;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyboardSelection : public DeviceSelectionTest,
                          public ::testing::WithParamInterface<KeyCase> {};

// B2 is the second card, so a key handler that simply took the first card would fail here.
TEST_P(KeyboardSelection, SelectsTheFocusedCard) {
    list("A1\tdevice\nB2\tdevice\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    card("B2")->setFocus();
    QTest::keyClick(card("B2"), GetParam().key);
    ASSERT_TRUE(state->selectedDeviceCell.get().has_value());
    EXPECT_EQ(state->selectedDeviceCell.get()->serial, "B2");
    EXPECT_TRUE(card("B2")->isSelected());
}

// Qt reports Return and the keypad's Enter as different keys, so a handler for one does not cover
// the other.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardSelection,
                         ::testing::Values(KeyCase{"space", Qt::Key_Space},
                                           KeyCase{"returnKey", Qt::Key_Return},
                                           KeyCase{"keypadEnter", Qt::Key_Enter}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Hints -------------------------------------------------------------------------------------

TEST_F(DeviceSelectionTest, HintFollowsTheSelectedDevice) {
    const QString usbHint = QStringLiteral(
        "USB detected. Tap Next to verify ADB connection — you may need to accept the USB "
        "debugging prompt on the target device.");
    // The three warning statuses share one sentence in which just the label changes.
    const auto warningHint = [](const QString& label) {
        return "Device is " + label +
               ". Tap Refresh to reset ADB and trigger the USB debugging prompt on the target "
               "device.";
    };
    const struct {
        // Nothing here means that no device is selected, which is a different case from a selected
        // device whose status is unknown.
        std::optional<DeviceStatus> selected;
        QString text;  // empty: no hint
        QColor tint;
    } cases[] = {
        {std::nullopt, {}, {}},
        {DeviceStatus::online, {}, {}},
        {DeviceStatus::usbReady, usbHint, QColor(0x06B6D4)},
        {DeviceStatus::unauthorized, warningHint("Unauthorized"), QColor(0xF59E0B)},
        {DeviceStatus::offline, warningHint("Offline"), QColor(0xF59E0B)},
        {DeviceStatus::unknown, warningHint("Unknown"), QColor(0xF59E0B)},
    };
    list("");
    open();
    // S1 is in no listing, so the hints below are shown to follow the selected device and not the
    // cards.
    ASSERT_TRUE(waitForView(DeviceList::View::empty));
    for (const auto& c : cases) {
        // No wait follows, so the hint has to be up to date by the time hint() is called.
        state->selectedDeviceCell.set(c.selected ? std::optional(Device{"S1", "S1", *c.selected})
                                                 : std::nullopt);
        // Asked for again in each round, since a change of selection may replace the box or remove
        // it.
        HintBox* hint = screen->hint();
        if (c.text.isEmpty()) {
            // Without a hint the screen gives null, not a hidden or empty box.
            EXPECT_EQ(hint, nullptr);
            continue;
        }
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), c.text);
        EXPECT_TRUE(hint->isVisibleTo(screen));
        const QImage image = render(*hint);
        // The middle of the top pixel row falls on the border, which is the tint at 30 percent
        // over the surface.
        EXPECT_TRUE(colourNear(image, {image.width() / 2, 0}, blend(surface, c.tint, 0.30), 30))
            << "the hint's border";
        // The hint sits 16 under the list and 12 above the refresh row.
        EXPECT_EQ(hint->mapTo(screen, QPoint(0, 0)).y() -
                      (deviceList().mapTo(screen, QPoint(0, 0)).y() + deviceList().height()),
                  16);
        // mapTo() puts both widgets into the screen's coordinates; y() alone is relative to each
        // widget's own parent.
        EXPECT_EQ(screen->refreshRow()->mapTo(screen, QPoint(0, 0)).y() -
                      (hint->mapTo(screen, QPoint(0, 0)).y() + hint->height()),
                  12);
    }
}

// --- The device count ---------------------------------------------------------------------------

TEST_F(DeviceSelectionTest, CountReadsTheListedDevices) {
    // The status plays no part in the count: the offline and the unauthorized device in the last
    // row both count, giving 3. One device takes the singular.
    const std::pair<QByteArray, QString> cases[] = {
        {"", "0 devices found"},
        {"A1\tdevice\n", "1 device found"},
        {"A1\tdevice\nB2\toffline\nC3\tunauthorized\n", "3 devices found"},
    };
    open();
    for (const auto& [lines, text] : cases) {
        list(lines);
        // The screen stays open through the loop, so each round is a re-read that replaces the
        // count of the round before.
        state->devicesCell.invalidate();
        // Waits for the text itself; if it doesn't come in time, the message gives both the wanted
        // and the shown count.
        ASSERT_TRUE(waitUntil([&] {
            return settled() && screen->refreshRow()->countText() == text;
        })) << text.toStdString()
            << " but shows " << screen->refreshRow()->countText().toStdString();
    }
}

struct CountAfterFailureCase {
    const char* name;
    std::optional<QByteArray> earlierLines;  // nothing: the first read fails
    QString count;
};

void PrintTo(const CountAfterFailureCase& c, std::ostream* out) { *out << c.name; }

class CountAfterFailure : public DeviceSelectionTest,
                          public ::testing::WithParamInterface<CountAfterFailureCase> {};

// The count reads the list's current value: a failed re-read keeps the earlier one.
TEST_P(CountAfterFailure, CountsTheEarlierValueOrNothing) {
    const CountAfterFailureCase& c = GetParam();
    if (c.earlierLines) {
        list(*c.earlierLines);
        open();
        // The first read has to be over before the failing answer is scripted, or the failure
        // could take its place and leave no earlier value.
        ASSERT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") == 1; }));
    }
    adb.on({"devices"}, {.stdOut = "List of devices attached\n\xff\tdevice\n"});
    // Either branch starts the failing read: as a re-read when there is an earlier value,
    // otherwise as the first read, which open() sets off.
    if (c.earlierLines) {
        state->devicesCell.invalidate();
    } else {
        open();
    }
    // The error view takes the place of the cards while the count goes on reading the kept value,
    // so afterTwoDevices shows an error above "2 devices found".
    ASSERT_TRUE(waitForView(DeviceList::View::error));
    EXPECT_EQ(screen->refreshRow()->countText(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountAfterFailure,
    ::testing::Values(CountAfterFailureCase{"firstReadFails", std::nullopt, "0 devices found"},
                      CountAfterFailureCase{"afterTwoDevices", "A1\tdevice\nB2\toffline\n",
                                            "2 devices found"},
                      CountAfterFailureCase{"afterOneDevice", "A1\tdevice\n", "1 device found"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Refresh -----------------------------------------------------------------------------------

TEST_F(DeviceSelectionTest, RefreshRestartsAdbBeforeItClearsTheSelectionAndReadsAgain) {
    list("A1\tdevice\n");
    // The slow kill-server opens a window of a second in which the selection, Next and the number
    // of listings can be checked in the middle of the restart.
    adb.on({"kill-server"}, {.delay = 1000ms});
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    clickCard(card("A1"));
    const QList<DeviceCard*> oldCards = deviceList().cards();
    QAbstractButton* refresh = screen->refreshRow()->refreshButton();
    EXPECT_EQ(refresh->text(), "Refresh");
    QTest::mouseClick(refresh, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return invocationsOf("kill-server") == 1; }));
    EXPECT_TRUE(state->selectedDeviceCell.get().has_value()) << "cleared before the restart ended";
    EXPECT_TRUE(screen->nextButton()->isEnabled());
    // One call is the first read, so the list is not read again while the restart runs.
    EXPECT_EQ(invocationsOf("devices"), 1);

    // Clearing the selection is the first visible step after the restart, so it marks the moment
    // at which start-server must already have been called.
    ASSERT_TRUE(waitUntil([&] { return !state->selectedDeviceCell.get().has_value(); }));
    EXPECT_EQ(invocationsOf("start-server"), 1) << "the restart had not ended";
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    EXPECT_EQ(screen->hint(), nullptr);
    // The old cards are expected even though the selection is gone, since clearing it must not
    // rebuild the list.
    EXPECT_EQ(deviceList().cards(), oldCards) << "the old cards stay while the list is read";
    EXPECT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") == 2; }));
    // Takes the first argument of each call; value(0) gives an empty string for a call without
    // arguments, where indexing would be out of range.
    const QStringList order = [&] {
        QStringList commands;
        for (const QStringList& args : adb.invocations()) commands.append(args.value(0));
        return commands;
    }();
    // Reads as the first listing, the two steps of the restart, then the re-read. A stray or
    // repeated call would make the lists differ.
    EXPECT_EQ(order, (QStringList{"devices", "kill-server", "start-server", "devices"}));
}

TEST_F(DeviceSelectionTest, RefreshClearsAndReadsAgainWhenTheRestartFails) {
    list("A1\tdevice\n");
    // Both steps of the restart fail, this one with undecodable output as well as its exit code.
    // Refresh still has to clear the selection and read again, or a broken restart would leave the
    // old state standing.
    adb.on({"kill-server"}, {.exitCode = 1, .stdOut = "\xff"});
    adb.on({"start-server"}, {.exitCode = 1, .stdErr = "cannot bind"});
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    clickCard(card("A1"));
    QTest::mouseClick(screen->refreshRow()->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !state->selectedDeviceCell.get().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") == 2; }));
}

TEST_F(DeviceSelectionTest, EveryPressOfRefreshRunsItsOwnRestart) {
    list("A1\tdevice\n");
    // Keeps the first restart running when the second press comes, as there is no wait between the
    // two clicks.
    adb.on({"kill-server"}, {.delay = 500ms});
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    QTest::mouseClick(screen->refreshRow()->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(screen->refreshRow()->refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return invocationsOf("start-server") == 2; }));
    EXPECT_EQ(invocationsOf("kill-server"), 2);
    // The first read is one call and the two presses may share a re-read or have one each, so 2
    // and 3 are both right.
    EXPECT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") >= 2; }));
}

TEST_F(DeviceSelectionTest, RefreshEndsItsStepsWhenTheScreenIsGoneBeforeTheRestartEnds) {
    list("A1\tdevice\n");
    adb.on({"kill-server"}, {.delay = 500ms});
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    clickCard(card("A1"));
    // Whoever watches the list next (the screen shown again) sees the re-read.
    const CellWatch devicesWatch = state->devicesCell.watch();
    QTest::mouseClick(screen->refreshRow()->refreshButton(), Qt::LeftButton);
    // Makes sure that the restart has begun, so that the screen disappears in the middle of it and
    // not before.
    ASSERT_TRUE(waitUntil([&] { return invocationsOf("kill-server") == 1; }));
    stack.reset();  // Cancel took the screen away
    // The screen went with the stack, so this pointer would dangle. Helpers that go through the
    // screen can't be used from here on; the checks below look at the state and the fake adb.
    screen = nullptr;

    // The remaining steps must not depend on the screen: start-server runs, the selection is
    // cleared, and the list is read again.
    EXPECT_TRUE(waitUntil([&] { return invocationsOf("start-server") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !state->selectedDeviceCell.get().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return settled() && invocationsOf("devices") == 2; }));
}

TEST_F(DeviceSelectionTest, AdbInstalledByHandIsFoundByTheRefreshRow) {
    list("");
    adbFound = {false, false};  // the services' search and the panel's: no ADB yet
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::adbMissing));
    // Platform-tools installed by hand: every later search finds ADB.
    QTest::mouseClick(screen->refreshRow()->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForView(DeviceList::View::empty)) << int(shownView());
    EXPECT_EQ(visibleTexts(deviceList().viewWidget()),
              (QStringList{"No devices found", emptyMessage}));
    EXPECT_EQ(invocationsOf("kill-server"), 1);
    // The first read ended without running adb, because none had been found. The single call is
    // therefore the re-read after the restart.
    EXPECT_EQ(invocationsOf("devices"), 1);
}

TEST_F(DeviceSelectionTest, EmptyViewRefreshReadsAgainWithoutRestartOrClearing) {
    list("");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::empty));
    // An empty list has no card to click, so the selection is set directly. It uses the serial of
    // the card that appears later.
    state->selectedDeviceCell.set(Device{"A1", "A1", DeviceStatus::online});
    auto* empty = static_cast<DeviceListEmptyView*>(deviceList().viewWidget());
    EXPECT_EQ(empty->refreshButton()->label(), "Refresh");
    EXPECT_EQ(empty->refreshButton()->leadingIcon(), Icon::refresh);
    list("A1\tdevice\n");
    QTest::mouseClick(empty->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    // This button just reads the list again, unlike the one in the refresh row, which restarts ADB
    // and clears the selection first.
    EXPECT_EQ(invocationsOf("kill-server"), 0);
    EXPECT_TRUE(state->selectedDeviceCell.get().has_value());
    EXPECT_TRUE(card("A1")->isSelected()) << "the new card shows the kept selection";
}

// --- Cards --------------------------------------------------------------------------------------

TEST_F(DeviceSelectionTest, NetworkDeviceHasTheWirelessTileAndUsbTheBrandTile) {
    list("192.168.1.20:5555\tdevice\nR58M123\tdevice\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    // Samples x = 15, which is the card's inset of 12 plus 3 into the tile, at half height and to
    // the left of the icon.
    const auto tileColour = [](DeviceCard* c) {
        const QImage image = render(*c);
        return image.pixelColor(12 + 3, image.height() / 2);
    };
    // A serial in the form host:port counts as a network device. Its tile is a 10 percent tint
    // over the surface, while the USB tile has a fixed colour.
    EXPECT_LE(colourDistance(tileColour(card("192.168.1.20:5555")),
                             blend(surface, QColor(0x06B6D4), 0.10)),
              3);
    EXPECT_LE(colourDistance(tileColour(card("R58M123")), QColor(0xC8F0D8)), 3);
}

TEST_F(DeviceSelectionTest, LongSerialsEndInAnEllipsisShortOnesShowWhole) {
    // 300 wide letters can't fit on a card of at most 1280 pixels, so the text has to be cut.
    const QByteArray serial(300, 'X');
    list(serial + "\tdevice\nR58M12345AB\tdevice\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    DeviceCard* longCard = card(QString::fromLatin1(serial));
    ASSERT_NE(longCard, nullptr);
    EXPECT_LE(longCard->width(), 1280);
    const auto longLines = longCard->findChildren<ElidedLabel*>();
    // Fixing the number at two keeps the loop below from passing without having checked a line.
    ASSERT_EQ(longLines.size(), 2);
    for (ElidedLabel* line : longLines) {
        EXPECT_TRUE(line->shownText().endsWith(QChar(0x2026))) << line->shownText().toStdString();
        EXPECT_LT(line->shownText().size(), serial.size());
    }
    StatusBadge* badge = longCard->findChild<StatusBadge*>();
    // The text lines have to give up the space; the badge must not be squeezed below its preferred
    // width.
    EXPECT_GE(badge->width(), badge->sizeHint().width()) << "the badge keeps its width";
    for (ElidedLabel* line : card("R58M12345AB")->findChildren<ElidedLabel*>()) {
        EXPECT_EQ(line->shownText(), "R58M12345AB");
    }
}

TEST_F(DeviceSelectionTest, BorderMovesToTheSelectionOverTwoHundredMilliseconds) {
    // The callback is empty because this test changes the selection through setSelected() and
    // never clicks.
    DeviceCard card(Device{"A1", "A1", DeviceStatus::online}, false, {});
    EXPECT_EQ(card.borderWidth(), 1.0);
    EXPECT_EQ(card.borderColour(), QColor(0xE5E4E1));
    QElapsedTimer clock;
    // Started before setSelected(), so the measured time takes in the whole animation.
    clock.start();
    card.setSelected(true);
    EXPECT_TRUE(card.isAnimating());
    EXPECT_LT(card.borderWidth(), 2.0);
    ASSERT_TRUE(waitUntil([&] { return !card.isAnimating(); }));
    // The animation lasts 200 ms; the 10 ms of slack allow for coarse timers. There is no upper
    // limit, as a busy machine can be slow.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(card.borderWidth(), 2.0);
    EXPECT_EQ(card.borderColour(), QColor(0x3D8A5A));
    // Deselecting is animated too, so the resting values are read after another wait.
    card.setSelected(false);
    ASSERT_TRUE(waitUntil([&] { return !card.isAnimating(); }));
    EXPECT_EQ(card.borderWidth(), 1.0);
    EXPECT_EQ(card.borderColour(), QColor(0xE5E4E1));
}

// --- Accessible names -----------------------------------------------------------------------

TEST_F(DeviceSelectionTest, EveryControlAndCardHasAnAccessibleName) {
    list("A1\tdevice\nB2\tunauthorized\n");
    open();
    ASSERT_TRUE(waitForView(DeviceList::View::cards));
    EXPECT_EQ(accessibleName(card("A1")), "A1, Connected");
    EXPECT_EQ(accessibleName(card("B2")), "B2, Unauthorized");
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        // A button is announced by the text it shows, so changing one without the other fails
        // here.
        EXPECT_EQ(accessibleName(button), button->text());
        EXPECT_FALSE(button->text().isEmpty());
    }
    for (QWidget* area : {static_cast<QWidget*>(screen->deviceList()),
                          static_cast<QWidget*>(screen->refreshRow())}) {
        for (QWidget* widget : area->findChildren<QWidget*>()) {
            // Tests the bit instead of comparing for equality, because StrongFocus and WheelFocus
            // contain TabFocus. Whatever Tab can reach in these two areas needs a name.
            if (widget->focusPolicy() & Qt::TabFocus) {
                EXPECT_FALSE(accessibleName(widget).isEmpty()) << widget->metaObject()->className();
            }
        }
    }
}

}  // namespace
