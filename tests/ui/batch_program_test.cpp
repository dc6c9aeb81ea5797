// Several phones provisioned at once through the shipped program on a private X server, driven
// with real X input (xdotool): a fake adb first on PATH lists four devices, of which two go
// through, one refuses the device owner and one refuses the install.

#include <QDir>

#include "process_guard.h"
#include "program_rig.h"
#include "provisioning_device.h"

namespace {

using namespace ProvisioningDevice;

struct Phone {
    QString serial;
    QString imei;
};

const Phone first{"R58M1A", "354543277454868"};
const Phone second{"R58M2B", "359876104512349"};
const Phone refusesOwner{"R58M3C", "864210031557820"};
const Phone refusesInstall{"R58M4D", "356938035643809"};

const QByteArray ownerRefusal =
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device";
const QByteArray installRefusal = "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]";

class BatchRunTest : public ProgramRig {
protected:
    void SetUp() override {
        ProgramRig::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QByteArray listing = "List of devices attached\n";
        for (const Phone& phone : {first, second, refusesOwner, refusesInstall}) {
            listing += phone.serial.toUtf8() + "\tdevice\n";
            answerTheSequence(adb, phone.serial, phone.imei);
        }
        adb.on({"devices"}, {.stdOut = listing});
        adb.on(onDevice(refusesOwner.serial, {"shell", "dpm", "set-device-owner"}),
               {.exitCode = 255, .stdErr = ownerRefusal + "\n"});
        adb.on(onDevice(refusesInstall.serial, {"install"}),
               {.exitCode = 1, .stdErr = installRefusal + "\n"});
    }

    // Leaves the guide and, once the devices are listed, presses "Provision All Connected
    // (4)": then the only text in the secondary text colour at the right of the selection
    // screen, in the refresh row under the cards.
    void provisionAllConnected() {
        waitForWindowAndLeaveTheGuide();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForColour(QColor(0xC8F0D8), std::nullopt)) << "no device cards";
        const QSize size = window->geometry.size();
        const QRect rightOfTheBody(size.width() / 2, 140, size.width() / 2, size.height() - 240);
        const auto button = waitForColour(textSecondary, rightOfTheBody);
        ASSERT_TRUE(button.has_value()) << "no Provision All Connected button";
        clickAt(button->center());
    }

    int installsOf(const QString& deviceSerial) const {
        int installs = 0;
        for (const QStringList& args : adb.invocations())
            installs += args.value(1) == deviceSerial && args.value(2) == QStringLiteral("install");
        return installs;
    }

    // The rows of one tint, top to bottom, each with its full width: found down their padding
    // left of the tiles, which nothing else on the page shares.
    QList<QRect> rowsOf(QColor tint) {
        const QImage image = screen();
        const int x = 24 + 6;
        QList<QRect> rows;
        for (int y = 0; y < image.height(); ++y) {
            if (colourDistance(image.pixelColor(x, y), tint) > 2) continue;
            if (!rows.isEmpty() && rows.last().bottom() == y - 1) {
                rows.last().setBottom(y);
            } else {
                rows.append(QRect(24, y, image.width() - 48, 1));
            }
        }
        rows.removeIf([](const QRect& row) { return row.height() < 40; });
        return rows;
    }

    // The one white box inside `row`: the IMEI's value box or the device's text.
    std::optional<QRect> whiteBoxIn(const QRect& row) {
        return boundsOfColour(screen(), row, surface, 0);
    }

    // The first line of text in `colour` inside `area`: the band of pixel rows holding it.
    std::optional<QRect> firstLineOf(QColor colour, const QRect& area) {
        const QImage image = screen();
        std::optional<QRect> band;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto inRow =
                boundsOfColour(image, QRect(area.left(), y, area.width(), 1), colour, 8);
            if (inRow) {
                band = band ? band->united(*inRow) : *inRow;
            } else if (band) {
                break;
            }
        }
        return band;
    }

    // The summary right under the heading, the first text in the primary colour below the
    // step indicator at the left of the body.
    QString summary() {
        const auto heading = firstLineOf(textPrimary, QRect(20, 150, 300, 120));
        if (!heading) return QStringLiteral("no heading");
        const auto line = firstLineOf(textSecondary, QRect(20, heading->bottom() + 1, 300, 60));
        if (!line) return QStringLiteral("no summary");
        clickAt(QPoint(line->left() + 4, line->center().y()), 3);
        return observer->selectionText("PRIMARY", 2s).value_or(QStringLiteral("nothing"));
    }

    bool waitForEnd() {
        // Retry Failed or Done: the primary button is filled once every device has ended.
        const QSize size = window->geometry.size();
        return waitForColour(brand,
                             QRect(size.width() / 2, size.height() - 90, size.width() / 2, 90))
            .has_value();
    }
};

TEST_F(BatchRunTest, ProvisionsFourPhonesAtOnceAndRetriesOnlyTheFailedOnes) {
    provisionAllConnected();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(waitForEnd()) << "the batch did not end";
    EXPECT_EQ(summary(), QStringLiteral("2 of 4 provisioned, 2 failed"));

    // The two provisioned rows come first, each with its IMEI to copy.
    const QList<QRect> provisioned = rowsOf(successTint);
    ASSERT_EQ(provisioned.size(), 2) << "provisioned rows in view";
    const Phone phones[] = {first, second};
    for (int index = 0; index < 2; ++index) {
        const QRect& row = provisioned[index];
        const auto box = whiteBoxIn(row);
        ASSERT_TRUE(box.has_value()) << "no IMEI box in row " << index;
        // 12 of box padding, then the 36-unit copy button.
        clickAt(QPoint(box->right() - 12 - 18, box->center().y()));
        EXPECT_EQ(selectionOnceItReads("CLIPBOARD", phones[index].imei), phones[index].imei);
    }

    // Further down, the refused rows with the devices' own words in their text boxes.
    const QSize size = window->geometry.size();
    scrollDown(*window, QPoint(size.width() / 2, size.height() / 2), 15);
    QList<QRect> refused;
    (void)waitUntil([&] { return (refused = rowsOf(failureTint)).size() == 2; });
    ASSERT_EQ(refused.size(), 2) << "refused rows in view";
    const QByteArray texts[] = {ownerRefusal, installRefusal};
    for (int index = 0; index < 2; ++index) {
        const auto box = whiteBoxIn(refused[index]);
        ASSERT_TRUE(box.has_value()) << "no text box in refused row " << index;
        clickAt(QPoint(box->left() + 20, box->top() + 16), 3);
        EXPECT_EQ(selectionOnceItReads("PRIMARY", texts[index]), QString(texts[index]));
    }

    // One row per run, read back from the record.
    const auto read = record();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->rows.size(), 4);
    QMap<QString, QStringList> bySerial;
    for (const QStringList& row : read->rows) {
        ASSERT_EQ(row.size(), 8);
        bySerial[row[2]] = row.mid(3, 4);
    }
    EXPECT_EQ(bySerial.value(first.serial), (QStringList{first.imei, "success", "", ""}));
    EXPECT_EQ(bySerial.value(second.serial), (QStringList{second.imei, "success", "", ""}));
    EXPECT_EQ(bySerial.value(refusesOwner.serial),
              (QStringList{"", "error", "settingDeviceOwner", ownerRefusal}));
    EXPECT_EQ(bySerial.value(refusesInstall.serial),
              (QStringList{"", "error", "installingApk", installRefusal}));

    // Retry Failed runs the two refused phones again, and only them.
    ASSERT_TRUE(clickPrimaryButton(true)) << "Retry Failed";
    movePointer(*window, QPoint(window->geometry.width() / 2, 20));
    ASSERT_TRUE(waitUntil([&] {
        return installsOf(refusesOwner.serial) == 2 && installsOf(refusesInstall.serial) == 2;
    }));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(installsOf(first.serial), 1);
    EXPECT_EQ(installsOf(second.serial), 1);
    EXPECT_EQ(record().value_or(RecordFile()).rows.size(), 6) << "two more rows";
}

// The runs cut short are recorded as such, and none of their commands outlives the window: an
// install left running would complete after the record says "interrupted".
TEST_F(BatchRunTest, ClosingTheWindowDuringTheBatchEndsTheProgramAndItsRuns) {
    const QList<Phone> phones{first, second, refusesOwner, refusesInstall};
    for (const Phone& phone : phones) {
        adb.on(onDevice(phone.serial, {"install"}), {.stdOut = "Success\n", .delay = 60s});
    }
    ProcessGuard leftovers;  // should the program leave its installs running
    provisionAllConnected();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] {
        int installs = 0;
        for (const Phone& phone : phones) installs += installsOf(phone.serial);
        return installs == 4;
    }));
    const QDir temporary(workingFolder.path());
    EXPECT_FALSE(temporary.entryList({"zentrova-*"}, QDir::Dirs).isEmpty()) << "the agent's copies";
    QList<qint64> installs;
    for (const FakeAdb::Invocation& run : adb.invocationRecords()) {
        leftovers.add(run.pid);
        if (run.args.value(2) == "install") installs.append(run.pid);
    }

    observer->requestClose(*window);
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    for (const qint64 install : installs) {
        EXPECT_TRUE(waitUntil([&] { return !processExists(install); }))
            << "an install outlived the window";
    }
    EXPECT_EQ(temporary.entryList({"zentrova-*"}, QDir::Dirs), QStringList());
    const auto rows = record();
    ASSERT_TRUE(rows.has_value());
    QList<QStringList> runs;
    for (const QStringList& row : rows->rows) runs.append(row.mid(2, 4));
    for (const Phone& phone : phones) {
        EXPECT_TRUE(runs.contains(QStringList{phone.serial, "", "interrupted", "installingApk"}))
            << phone.serial.toStdString();
    }
}

}  // namespace
