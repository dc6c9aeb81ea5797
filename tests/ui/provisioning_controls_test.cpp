// The controls of the provisioning screen: step rows, the device pill, copyable values and
// result cards, drawn with the colours of the look.
#include <QLabel>
#include <QtTest/QTest>

#include "ui/controls/copyable_value.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/spinner.h"
#include "ui/provisioning/device_pill.h"
#include "ui/provisioning/result_card.h"
#include "ui/provisioning/step_row.h"
#include "ui_test_support.h"

namespace {

using Step = AutoProvisionStep;
using Look = StepRow::Look;

// The page colour under the translucent areas. Expected fills are worked out by blending a tint
// over it, at 10 % for icon tiles and cards and at 30 % for the card border.
const QColor background(0xF5F4F1);

class ProvisioningControls : public ThemedTest {};

// One look of a single row: current and failedStep go in, the other fields are what the row must
// then show. The tested row stands for settingDeviceOwner, so its look depends on where current
// lies relative to that step. With current at rebooting, a later step, the row is completed; at
// installingApk it is still pending.
struct LookCase {
    const char* name;
    Step current;
    std::optional<Step> failedStep;
    Look look;  // of the "Set Device Admin" row
    QRgb tint;
    int labelWeight;
    QRgb labelColour;
    std::optional<QRgb> mark;  // colour found in the trailing mark, nothing: no mark drawn
    bool spinner;
};

// Lets a failing test print the name of its case; without it GoogleTest would fall back to dumping
// the raw bytes of the struct.
void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

class StepRowLooks : public ProvisioningControls, public testing::WithParamInterface<LookCase> {};

TEST_P(StepRowLooks, TintLabelAndMarkFollowTheLook) {
    const LookCase& c = GetParam();
    StepRow row(QStringLiteral("Set Device Admin"), Icon::deviceAdmin, Step::settingDeviceOwner);
    row.resize(400, 52);
    // The row has to be shown first, because isVisible() on the spinner below stays false while
    // its parent is hidden.
    row.show();
    row.follow(c.current, c.failedStep);
    EXPECT_EQ(row.look(), c.look);

    const QImage image = render(row);
    const QRect tile = row.tileRect();
    EXPECT_EQ(tile.size(), QSize(36, 36));
    // Two pixels in from the left edge the tile shows its plain fill and not the icon, so the 10 %
    // blend can be compared there.
    EXPECT_TRUE(colourNear(image, {tile.left() + 2, tile.center().y()},
                           blend(background, QColor::fromRgb(c.tint), 0.10)));
    EXPECT_TRUE(containsColour(image, tile, QColor::fromRgb(c.tint), 40)) << "icon in the tint";

    const QLabel* label = row.findChild<QLabel*>();
    EXPECT_EQ(label->text(), QStringLiteral("Set Device Admin"));
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->font().weight(), QFont::Weight(c.labelWeight));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor::fromRgb(c.labelColour));

    const QRect mark = row.markRect();
    EXPECT_EQ(row.findChild<Spinner*>()->isVisible(), c.spinner);
    // A row with a spinner skips both checks. Of the four cases, completed and failed look for
    // their mark, and only pending reaches the branch that wants none.
    if (c.mark) {
        EXPECT_TRUE(containsColour(image, mark, QColor::fromRgb(*c.mark), 40));
    } else if (!c.spinner) {
        EXPECT_FALSE(containsColour(image, mark, QColor(0x9C9B99), 60)) << "no mark";
    }
}

// The last argument turns the case name into the test's suffix. GoogleTest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    FourLooks, StepRowLooks,
    testing::Values(LookCase{"completed", Step::rebooting, std::nullopt, Look::completed,
                             0xFF22C55E, 500, 0xFF1A1918, 0xFF22C55E, false},
                    LookCase{"active", Step::settingDeviceOwner, std::nullopt, Look::active,
                             0xFF3D8A5A, 600, 0xFF3D8A5A, std::nullopt, true},
                    LookCase{"pending", Step::installingApk, std::nullopt, Look::pending,
                             0xFF9C9B99, 500, 0xFF9C9B99, std::nullopt, false},
                    LookCase{"failed", Step::error, Step::settingDeviceOwner, Look::failed,
                             0xFFEF4444, 600, 0xFFEF4444, 0xFFEF4444, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProvisioningControls, LooksAtIdleSuccessAndAfterFailures) {
    const QList<Step> rows = {Step::extractingApk, Step::installingApk, Step::settingDeviceOwner,
                              Step::rebooting};
    // Applies the static rule to the four rows in screen order without building a widget, so one
    // list comparison covers a whole screen.
    const auto looks = [&](Step current, std::optional<Step> failed) {
        QList<Look> result;
        for (Step row : rows) result.append(StepRow::lookFor(row, current, failed));
        return result;
    };
    const QList<Look> allPending(4, Look::pending);
    EXPECT_EQ(looks(Step::idle, std::nullopt), allPending);
    EXPECT_EQ(looks(Step::success, std::nullopt), QList<Look>(4, Look::completed));
    EXPECT_EQ(looks(Step::error, std::nullopt), allPending) << "no running step was seen";
    // installingApk is second in the list: the row before it counts as done, and the two after it
    // were never reached.
    EXPECT_EQ(looks(Step::error, Step::installingApk),
              (QList<Look>{Look::completed, Look::failed, Look::pending, Look::pending}));
}

TEST_F(ProvisioningControls, DevicePillShowsTheSerialOnPaleGreenAndShortensALongOne) {
    DevicePill pill;
    pill.setSerial(QStringLiteral("R58M123"));
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("R58M123"));
    pill.resize(pill.sizeHint());
    QImage image = render(pill);
    EXPECT_TRUE(colourNear(image, {pill.width() - 4, pill.height() / 2}, QColor(0xC8F0D8)));
    // The dot is sampled at x 15. The text is searched from x 24 to 12 px before the right end,
    // which leaves the dot out.
    EXPECT_TRUE(colourNear(image, {12 + 3, pill.height() / 2}, QColor(0x3D8A5A), 20)) << "dot";
    EXPECT_TRUE(containsColour(image, QRect(24, 0, pill.width() - 36, pill.height()),
                               QColor(0x4D9B6A), 30));

    // Narrower than the text: it ends in an ellipsis instead of running past the pill.
    const QString longSerial(60, u'X');
    pill.setSerial(longSerial);
    // Makes sure the text really is wider than the 120 px given next, or the padding check would
    // pass without any shortening.
    EXPECT_GT(pill.sizeHint().width(), 300);
    pill.resize(120, pill.sizeHint().height());
    image = render(pill);
    EXPECT_TRUE(colourNear(image, {pill.width() - 4, pill.height() / 2}, QColor(0xC8F0D8)))
        << "the right padding stays clear";
}

TEST_F(ProvisioningControls, CopyableValueLabelBoxAndCopyButton) {
    CopyableValue value(QStringLiteral("IMEI"), QStringLiteral("354543277454868"),
                        QStringLiteral("Copy IMEI"), QStringLiteral("IMEI copied"));
    value.resize(500, value.sizeHint().height());
    value.show();
    // The caption is the first label among the children; the value has a label of its own, reached
    // through valueLabel().
    const QLabel* label = value.findChildren<QLabel*>().first();
    EXPECT_EQ(label->text(), QStringLiteral("IMEI"));
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x6D6C6A));
    EXPECT_EQ(value.valueLabel()->font().pixelSize(), 18);
    EXPECT_EQ(value.valueLabel()->font().weight(), QFont::Bold);
    EXPECT_EQ(value.valueLabel()->palette().color(QPalette::WindowText), QColor(0x1A1918));
    EXPECT_GE(value.valueLabel()->height(), 22) << "line height 1.2 times 18";

    QString announced;
    QObject::connect(&value, &CopyableValue::copied, [&](const QString& m) { announced = m; });
    // The click is delivered synchronously, so the message has arrived by the time the next line
    // compares it.
    QTest::mouseClick(value.copyButton(), Qt::LeftButton);
    EXPECT_EQ(announced, QStringLiteral("IMEI copied"));

    const QImage image = render(value);
    const QRect box = value.valueLabel()->parentWidget()->geometry();
    EXPECT_TRUE(colourNear(image, {box.center().x(), box.top()}, QColor(0xE5E4E1), 8)) << "border";
    EXPECT_TRUE(colourNear(image, {box.left() + 6, box.center().y()}, QColor(0xFFFFFF)));
    // The button's geometry is relative to its parent, so it is moved by the corner of the box to
    // match the image of the whole control.
    const QRect button = value.copyButton()->geometry().translated(box.topLeft());
    EXPECT_TRUE(containsColour(image, button, QColor(0x6D6C6A), 30)) << "copy icon";
}

struct CardCase {
    const char* name;
    bool success;
    QRgb tint;
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

class ResultCards : public ProvisioningControls, public testing::WithParamInterface<CardCase> {};

TEST_P(ResultCards, TintedBoxWithBorderAndTitle) {
    const CardCase& c = GetParam();
    // The factories return a bare pointer and the card is given no parent here, so the test owns
    // and deletes it.
    std::unique_ptr<ResultCard> card(
        c.success ? ResultCard::success(QStringLiteral("R58M123"), std::nullopt)
                  : ResultCard::failure(QStringLiteral("Device already managed")));
    card->resize(500, card->sizeHint().height());
    const QImage image = render(*card);
    const QColor tint = QColor::fromRgb(c.tint);
    // Close to the bottom left corner there is only fill, clear of the border, the icon and the
    // title.
    EXPECT_TRUE(colourNear(image, {6, card->height() - 6}, blend(background, tint, 0.10)));
    // The 30 % border, with the fill's antialiased edge under it.
    EXPECT_TRUE(colourNear(image, {card->width() / 2, 0}, blend(background, tint, 0.30), 10));
    const QLabel* title = card->findChildren<QLabel*>().first();
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), tint);
    EXPECT_TRUE(containsColour(image, QRect(16, 16, 24, 24), tint, 30)) << "the icon";
}

INSTANTIATE_TEST_SUITE_P(SuccessAndFailure, ResultCards,
                         testing::Values(CardCase{"success", true, 0xFF22C55E},
                                         CardCase{"failure", false, 0xFFEF4444}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
