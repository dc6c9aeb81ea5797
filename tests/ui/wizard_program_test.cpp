// The whole wizard run through the shipped program on a private X server, driven with real X
// input (xdotool): a fake adb first on PATH answers the provisioning sequence of one device and
// records every command.
#include <QRegularExpression>

#include "program_rig.h"
#include "provisioning_device.h"

namespace {

using namespace ProvisioningDevice;

// The whole wizard as a technician runs it, with a fake adb that answers the provisioning
// sequence and records every command.
class WizardRunTest : public ProgramRig {
protected:
    void SetUp() override {
        ProgramRig::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        adb.on({"devices"},
               {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
        answerTheSequence(adb);
    }

    void succeedSettingDeviceOwner() {
        adb.on(onDevice({"shell", "dpm", "set-device-owner"}),
               {.stdOut = "Success: Device owner set to package " + component.toUtf8() + "\n"});
    }

    // Every command given to one device, in order, one line each. The APK goes to a private
    // folder of its own inside the temporary folder, whose name is random: it reads as below.
    std::string deviceCommands() const {
        QList<QStringList> commands;
        for (QStringList args : adb.invocations()) {
            if (args.value(0) != QStringLiteral("-s")) continue;
            if (args.value(2) == QStringLiteral("install")) {
                const QFileInfo apk(args.value(4));
                if (QFileInfo(apk.path()).path() == workingFolder.path()) {
                    args[4] = privateApkPath();
                }
            }
            commands.append(args);
        }
        return lines(commands);
    }

    QString privateApkPath() const {
        return workingFolder.filePath(QStringLiteral("<private folder>/ZENTROVA.apk"));
    }

    static std::string lines(const QList<QStringList>& commands) {
        QString text;
        for (const QStringList& args : commands) text += args.join(u' ') + u'\n';
        return text.toStdString();
    }

    QList<QStringList> sequence() const {
        return {
            onDevice({"shell", "dpm", "list-owners"}),
            onDevice({"install", "-r", privateApkPath()}),
            onDevice({"shell", "pm", "path", "com.morvell.emm"}),
            onDevice({"shell", "dpm", "set-device-owner", component}),
            onDevice(
                {"shell", "service", "call", "iphonesubinfo", "1", "s16", "com.android.shell"}),
            onDevice({"shell", "settings", "put", "global", "development_settings_enabled", "0",
                      "&&", "settings", "put", "secure", "development_settings_enabled", "0"}),
            onDevice({"reboot"}),
        };
    }

    // A result card in `tint` once it shows and has stopped moving (the page settles its
    // layout and scrolls the card into view after it first appears).
    std::optional<QRect> waitForCard(QColor tint) {
        return settled([&] { return findCard(tint); });
    }

    // The card spans the body's width, unlike the step tiles of the same tint, so it is looked
    // for down the window's middle first.
    std::optional<QRect> findCard(QColor tint) {
        const QSize size = window->geometry.size();
        const auto middle = waitForColour(tint, QRect(size.width() / 2 - 1, 0, 3, size.height()));
        if (!middle) return std::nullopt;
        const auto across =
            boundsOfColour(screen(), QRect(0, middle->top() + 4, size.width(), 1), tint, 2);
        if (!across) return std::nullopt;
        return QRect(across->left(), middle->top(), across->width(), middle->height());
    }

    // The copy buttons sit at the right end of the white value boxes inside the success card.
    QPoint copyButtonOfValue(const QRect& card, int index) {
        const QImage image = screen();
        const int x = card.center().x();
        QList<std::pair<int, int>> boxes;  // white runs down the card's middle
        for (int y = card.top(); y <= card.bottom(); ++y) {
            const bool white = colourDistance(image.pixelColor(x, y), surface) <= 2;
            if (white && (boxes.isEmpty() || boxes.last().second != y - 1))
                boxes.append({y, y});
            else if (white)
                boxes.last().second = y;
        }
        const auto box = boxes.value(index);
        // 16 of card padding, 12 of box padding, then the 36-unit button.
        return {card.right() - 16 - 12 - 18, (box.first + box.second) / 2};
    }

    // Clicks the device's card, then Next.
    void selectTheDeviceAndGoOn() {
        const auto tile = waitForColour(QColor(0xC8F0D8), std::nullopt);
        if (!tile) GTEST_SKIP() << "the selection screen shows no device card to click";
        clickAt(tile->center());
        ASSERT_TRUE(clickPrimaryButton(true)) << "Next";
    }
};

TEST_F(WizardRunTest, ProvisionsTheClickedDeviceAndCopiesItsImei) {
    waitForWindowAndLeaveTheGuide();
    selectTheDeviceAndGoOn();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto card = waitForCard(successTint);
    ASSERT_TRUE(card.has_value()) << "no success card";
    EXPECT_EQ(deviceCommands(), lines(sequence()));
    for (const QStringList& args : adb.invocations()) {
        if (args.value(0) != QStringLiteral("-s")) {
            EXPECT_TRUE(args == QStringList{"devices"} || args == QStringList{"version"})
                << args.join(u' ').toStdString();
        }
    }

    // The run's row is on disk once the card shows.
    const QList<QStringList> rows = record().value_or(RecordFile()).rows;
    ASSERT_EQ(rows.size(), 1) << "this run's row";
    const QStringList& row = rows[0];
    ASSERT_EQ(row.size(), 8);
    const QDateTime time = QDateTime::fromString(row[0], Qt::ISODate);
    EXPECT_TRUE(time.isValid()) << row[0].toStdString();
    EXPECT_EQ(time.timeSpec(), Qt::UTC);
    EXPECT_LE(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 120);
    const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(version.match(row[1]).hasMatch()) << row[1].toStdString();
    EXPECT_EQ(row.mid(2, 5),
              (QStringList{serial, imei, QStringLiteral("success"), QString(), QString()}));
    bool whole = false;
    EXPECT_GE(row[7].toInt(&whole), 0);
    EXPECT_TRUE(whole) << row[7].toStdString();

    clickAt(copyButtonOfValue(*card, 1));
    EXPECT_EQ(selectionOnceItReads("CLIPBOARD", imei), imei);
}

TEST_F(WizardRunTest, ShowsTheDevicesRefusalAndRetryRunsTheSequenceAgain) {
    const QByteArray refusal =
        "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
        "already some accounts on the device";
    adb.on(onDevice({"shell", "dpm", "set-device-owner"}), {.exitCode = 255, .stdErr = refusal});
    waitForWindowAndLeaveTheGuide();
    selectTheDeviceAndGoOn();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto card = waitForCard(failureTint);
    ASSERT_TRUE(card.has_value()) << "no failure card";
    EXPECT_EQ(deviceCommands(), lines(sequence().mid(0, 4)));

    // The card is scrolled into view after it shows: its error box is looked for until then.
    std::optional<QRect> shownCard;
    std::optional<QRect> textBox;
    const bool inView = waitUntil([&] {
        shownCard = waitForCard(failureTint);
        textBox = shownCard ? boundsOfColour(screen(), *shownCard, surface, 0) : std::nullopt;
        return textBox && textBox->bottom() < shownCard->bottom();
    });
    ASSERT_TRUE(inView && textBox.has_value());
    // The plain-language cause sits above the raw text, in the primary text colour (the title
    // is red, the raw text grey).
    const QRect aboveBox(shownCard->left(), shownCard->top(), shownCard->width(),
                         textBox->top() - shownCard->top());
    EXPECT_TRUE(boundsOfColour(screen(), aboveBox, QColor(0x1A1918), 2).has_value())
        << "no cause above the error text";

    // The error text is selectable: three clicks select it all, as the X primary selection.
    clickAt(textBox->topLeft() + QPoint(20, 16), 3);
    EXPECT_EQ(selectionOnceItReads("PRIMARY", refusal), QString(refusal));

    succeedSettingDeviceOwner();
    ASSERT_TRUE(clickPrimaryButton(true)) << "Retry";
    ASSERT_TRUE(waitForCard(successTint).has_value()) << "Retry did not end in success";
    EXPECT_EQ(deviceCommands(), lines(sequence().mid(0, 4) + sequence()));
}

}  // namespace
