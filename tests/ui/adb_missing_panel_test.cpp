// The ADB download panel against a loopback HTTPS server that a test CA vouches for: progress,
// failures, the re-reads after success, and a panel that leaves the screen mid-download.
#include "ui/selection/adb_missing_panel.h"

#include <QProcess>
#include <QtTest/QTest>

#include "fake_adb.h"
#include "https_test_server.h"
#include "selection_rig.h"
#include "ui/controls/app_button.h"
#include "ui/controls/progress_bar.h"
#include "ui/selection/device_list.h"
#include "zip_builder.h"

namespace {

using namespace std::chrono_literals;

// Repeatable bytes from a linear congruential generator: the seed is fixed, so each run serves the
// same body. The arithmetic wraps at 32 bits by design, and the top byte is taken because the low
// bits of such a generator repeat after short cycles. The first step gives 7 * 1664525 +
// 1013904223 = 1025555898, whose top byte is 61.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 seed = 7;
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return bytes;
}

// No ADB anywhere until the panel has downloaded one into the support folder.
class AdbMissingPanelTest : public SelectionRig {
protected:
    // The skip comes before any state is made, and GoogleTest then leaves out the test body too,
    // so no test meets a server without valid certificates.
    void SetUp() override {
        if (!TestCertificates::shared().isValid()) {
            GTEST_SKIP() << "the openssl command is needed to make the test certificates";
        }
        platform.useRealFileSystem = true;
        // Programs outside the support folder fail with exit code 1, so an adb installed on the
        // developer's machine can't satisfy the lookup. Those inside it are really run, which is
        // what leaves the invocation records that recorded() reads.
        platform.programs = [this](const QString& program, const QStringList& args) {
            if (!program.startsWith(support.path())) return ProgramOutput{.exitCode = 1};
            // The download's own check of the new ADB, while the panel still downloads.
            if (panel() && panel()->isDownloading())
                textsWhileChecking.append(panel()->progressText());
            return ProgramOutput{.exitCode = QProcess::execute(program, args)};
        };
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the default authorities rather than adding to them, so the connection is
        // accepted on the strength of the test CA alone.
        tls.setCaCertificates({TestCertificates::shared().authority});
        makeState(tls, server.baseLocation());
    }

    // An archive whose adb, a fake one, lists `lines` as the attached devices, `listingDelay`
    // late when given.
    QByteArray platformTools(const QByteArray& lines,
                             std::chrono::milliseconds listingDelay = {}) const {
        // The delay belongs to `devices` alone; a `version` check of the same adb isn't held up by
        // it.
        FakeAdb packed;
        packed.on({QStringLiteral("devices")}, {.stdOut = listing(lines), .delay = listingDelay});
        return makeZip(QList<ZipEntry>{{"platform-tools/", {}, 0755u}} +
                       fakeAdbEntries(QStringLiteral("platform-tools/"), packed));
    }
    // The commands the downloaded adb has run, by their first argument.
    QStringList recorded() const {
        QStringList commands;
        for (const FakeAdb::Invocation& run :
             FakeAdb::invocationRecordsIn(support.filePath("platform-tools"))) {
            // value(0) yields an empty string for a run without arguments, where at(0) would
            // assert.
            commands.append(run.args.value(0));
        }
        return commands;
    }

    // Looked up afresh on each call, because the device list swaps its view widget. The result is
    // null once another view is shown or `screen` has been cleared, so code that can run at such a
    // time, like the program handler in SetUp, has to test it first.
    AdbMissingPanel* panel() {
        return screen ? qobject_cast<AdbMissingPanel*>(screen->deviceList()->viewWidget())
                      : nullptr;
    }
    AdbMissingPanel& openPanel() {
        open();
        EXPECT_TRUE(waitUntil([&] { return settled() && panel(); }));
        return *panel();
    }
    // The click is delivered before mouseClick returns, so tests can check the panel's immediate
    // reaction without waiting.
    void pressDownload() { QTest::mouseClick(panel()->downloadButton(), Qt::LeftButton); }

    // As a member it exists before SetUp runs, which needs its base location for makeState.
    HttpsTestServer server{TestCertificates::shared().server, TestCertificates::shared().serverKey};
    QStringList textsWhileChecking;
};

TEST_F(AdbMissingPanelTest, OffersTheDownloadWithItsSource) {
    AdbMissingPanel& shown = openPanel();
    EXPECT_EQ(shown.title(), "ADB Not Found");
    EXPECT_EQ(shown.icon(), Icon::adbMissing);
    EXPECT_EQ(shown.tile()->iconColour(), QColor(0xF59E0B).rgb());
    EXPECT_EQ(shown.tile()->fill(), QColor(0xFEF3C7));
    AppButton* button = shown.downloadButton();
    EXPECT_EQ(button->label(), "Download ADB");
    EXPECT_EQ(button->variant(), AppButtonVariant::primary);
    EXPECT_EQ(button->leadingIcon(), Icon::download);
    EXPECT_TRUE(button->isEnabled());
    // isVisibleTo ignores whether the panel's own window is on screen and asks only whether the
    // button is hidden within the panel.
    EXPECT_TRUE(button->isVisibleTo(&shown));
    EXPECT_EQ(shown.sourceLine(),
              "Source: https://developer.android.com/tools/releases/platform-tools");
    EXPECT_FALSE(shown.progressBar()->isVisibleTo(&shown));
    EXPECT_TRUE(shown.shownError().isEmpty());
    EXPECT_TRUE(server.requestedPaths.isEmpty()) << "nothing is fetched before the press";
}

TEST_F(AdbMissingPanelTest, ProgressTextsFollowTheWholePercent) {
    server.response.body = noise(1000);
    // Of 1000 bytes, 570 are 57% and 999 are 99.9%. The second stop shows that the text cuts the
    // fraction off instead of rounding to 100%, while the bar keeps the exact 0.999.
    server.response.holdAt = {570, 999};
    openPanel();
    pressDownload();
    EXPECT_TRUE(panel()->isDownloading());
    EXPECT_FALSE(panel()->downloadButton()->isVisibleTo(panel()));
    EXPECT_TRUE(panel()->progressBar()->isVisibleTo(panel()));

    const std::pair<QString, qreal> steps[] = {{"Downloading... 57%", 0.57},
                                               {"Downloading... 99%", 0.999}};
    for (const auto& [text, share] : steps) {
        ASSERT_TRUE(waitUntil([&] { return panel()->progressText() == text; }))
            << text.toStdString() << " but shows " << panel()->progressText().toStdString();
        // A bar without a value compares as -1 and fails the check instead of throwing.
        EXPECT_DOUBLE_EQ(panel()->progressBar()->value().value_or(-1), share);
        EXPECT_FALSE(panel()->progressBar()->isMoving());
        // Each release lets the body run on to the next stop; the last one lets it finish.
        server.releaseHeld();
    }
    // The bytes are no archive: the attempt fails with the fixed text and the button returns.
    ASSERT_TRUE(waitUntil([&] { return !panel()->isDownloading(); }));
    EXPECT_EQ(panel()->shownError(), "Download failed. Try manual install.");
    EXPECT_TRUE(panel()->downloadButton()->isVisibleTo(panel()));
}

struct SuccessCase {
    const char* name;
    bool announceLength;
    QByteArray devices;
    DeviceList::View view;
    QString textWhileChecking;  // shown once the whole archive is in
};

// GoogleTest finds this by its name and prints the case's name in messages instead of a dump of
// the struct's bytes.
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class PanelSuccess : public AdbMissingPanelTest,
                     public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(PanelSuccess, ReplacesThePanelWithWhatTheNewAdbLists) {
    const SuccessCase& c = GetParam();
    server.response.body = platformTools(c.devices);
    server.response.announceLength = c.announceLength;
    // Half the body is held back so that the panel can be examined mid-download; the size is taken
    // after the body has been set.
    server.response.holdAt = {server.response.body.size() / 2};
    openPanel();
    pressDownload();
    ASSERT_TRUE(waitUntil([&] { return server.isHolding(); }));
    if (!c.announceLength) {
        // The first half reaches the panel meanwhile, of a size never announced.
        EXPECT_TRUE(holdsFor([&] { return panel()->progressText() == "Downloading..."; }, 100ms))
            << panel()->progressText().toStdString();
        EXPECT_TRUE(panel()->progressBar()->isMoving());
        EXPECT_FALSE(panel()->progressBar()->value().has_value());
    }
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return settled() && screen->deviceList()->view() == c.view; }))
        << int(screen->deviceList()->view());
    // Comparing the whole list also proves that exactly one program was run while the panel was
    // downloading. Without an announced length there is no percentage, even with the archive
    // complete.
    EXPECT_EQ(textsWhileChecking, QStringList{c.textWhileChecking});
    EXPECT_TRUE(recorded().contains("devices")) << "the devices were read with the new ADB";
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelSuccess,
    ::testing::Values(SuccessCase{"devicesAttached", true, "A1\tdevice\nB2\tunauthorized\n",
                                  DeviceList::View::cards, "Downloading... 100%"},
                      SuccessCase{"noDevice", true, "", DeviceList::View::empty,
                                  "Downloading... 100%"},
                      SuccessCase{"noLengthAnnounced", false, "A1\tdevice\n",
                                  DeviceList::View::cards, "Downloading..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdbMissingPanelTest, PanelStaysUntilTheListingAfterTheDownloadAnswers) {
    // The new ADB lists late: the ADB path, read again alongside, answers long before.
    server.response.body = platformTools("A1\tdevice\n", 1s);
    openPanel();
    // Starts with the view already on screen, so `record` appends only real changes.
    QList<DeviceList::View> shown{DeviceList::View::adbMissing};
    const auto record = [&] {
        if (screen->deviceList()->view() != shown.last())
            shown.append(screen->deviceList()->view());
    };
    // The context object of the connections. Declared after `shown`, it is destroyed first, which
    // cuts the connections before the list they write to goes away.
    QObject watching;
    for (Cell* cell : std::initializer_list<Cell*>{&state->devicesCell, &state->adbPathCell}) {
        QObject::connect(cell, &Cell::changed, &watching, record);
    }
    pressDownload();
    ASSERT_TRUE(waitUntil([&] {
        // Recording on each poll as well catches a view that changed after the cells had sent
        // their signals.
        record();
        return settled() && screen->deviceList()->view() == DeviceList::View::cards;
    }));
    // An error or empty view in between, however brief, would add a third entry if a signal or
    // poll saw it.
    EXPECT_EQ(shown,
              (QList<DeviceList::View>{DeviceList::View::adbMissing, DeviceList::View::cards}));
}

TEST_F(AdbMissingPanelTest, AFailedAttemptThenASecondPressClearsTheErrorAtOnce) {
    server.response.status = 404;
    openPanel();
    pressDownload();
    ASSERT_TRUE(waitUntil([&] { return !panel()->isDownloading(); }));
    EXPECT_EQ(panel()->shownError(), "Download failed. Try manual install.");
    EXPECT_TRUE(panel()->downloadButton()->isVisibleTo(panel()));
    EXPECT_TRUE(server.requestedPaths.value(0).endsWith("/platform-tools-latest-linux.zip"));

    // The whole response is reset first; otherwise the 404 status would carry over to the second
    // attempt.
    server.response = {};
    server.response.body = platformTools("");
    // Stopping after 10 bytes keeps this attempt from finishing early. The checks right after the
    // press run before any progress has been reported, hence the text without a percentage and the
    // moving bar.
    server.response.holdAt = {10};
    pressDownload();
    EXPECT_TRUE(panel()->shownError().isEmpty());
    EXPECT_EQ(panel()->progressText(), "Downloading...");
    EXPECT_TRUE(panel()->progressBar()->isMoving());
    ASSERT_TRUE(waitUntil([&] { return server.isHolding(); }));
    server.releaseHeld();
    EXPECT_TRUE(waitUntil(
        [&] { return settled() && screen->deviceList()->view() == DeviceList::View::empty; }));
}

TEST_F(AdbMissingPanelTest, ARaisedErrorShowsItsText) {
    openPanel();
    // Removed only after the panel is open, so the press itself meets the problem. The message
    // carries the error's own text behind "Download error: ", unlike the fixed sentence for a
    // failed transfer.
    platform.support.reset();  // the download has nowhere to go
    pressDownload();
    ASSERT_TRUE(waitUntil([&] { return !panel()->isDownloading(); }));
    EXPECT_EQ(panel()->shownError(), "Download error: No support folder");
    EXPECT_TRUE(panel()->downloadButton()->isVisibleTo(panel()));
}

TEST_F(AdbMissingPanelTest, APanelThatLeftTheScreenMidDownloadTouchesNoCell) {
    server.response.body = platformTools("A1\tdevice\n");
    server.response.holdAt = {100};
    openPanel();
    // The archive's adb lists A1 and not Z9, so a selection adjusted to a new listing would be
    // noticeable.
    const Device chosen{"Z9", "Z9", DeviceStatus::online};
    state->selectedDeviceCell.set(chosen);
    // The test's own watches keep both cells alive, so a re-read would show as a change.
    CellWatch devicesWatch = state->devicesCell.watch();
    CellWatch pathWatch = state->adbPathCell.watch();
    pressDownload();
    ASSERT_TRUE(waitUntil([&] { return server.isHolding(); }));

    // `screen` is a plain pointer that panel() tests, and the program handler calls panel() again
    // when the new ADB is checked. It has to be null by then.
    stack.reset();
    screen = nullptr;
    // Counting begins after the screen is gone, so changes caused by its removal don't matter.
    // `changes` is declared before `counting` and therefore outlives the connections that
    // increment it.
    int changes = 0;
    QObject counting;
    for (Cell* cell : std::initializer_list<Cell*>{&state->devicesCell, &state->adbPathCell,
                                                   &state->selectedDeviceCell}) {
        QObject::connect(cell, &Cell::changed, &counting, [&] { ++changes; });
    }
    server.releaseHeld();
    // The download itself runs to its end: the new ADB is unpacked and checked.
    ASSERT_TRUE(waitUntil([&] { return recorded().contains("version"); }));
    // Nothing is expected of its end: a short look for a change.
    EXPECT_TRUE(holdsFor([&] { return changes == 0; }, 200ms)) << changes << " changes";
    EXPECT_FALSE(state->devicesCell.current().computing);
    EXPECT_FALSE(state->adbPathCell.current().computing);
    // Two layers: the outer value says that the path has been read, the inner one whether an ADB
    // was found. An empty inner value is the answer from before the download, since a new read
    // would have found the unpacked adb.
    ASSERT_TRUE(state->adbPathCell.current().value.has_value());
    EXPECT_FALSE(state->adbPathCell.current().value->has_value()) << "the path was read again";
    ASSERT_TRUE(state->selectedDeviceCell.get().has_value());
    EXPECT_EQ(state->selectedDeviceCell.get()->serial, "Z9");
    // The check ran `version`, but with the panel gone nobody asked the new ADB for its devices.
    EXPECT_FALSE(recorded().contains("devices"));
}

}  // namespace
