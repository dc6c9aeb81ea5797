/*
 * Checks which page the app shows while its update check runs and after it has answered, then the
 * update screen by itself. RootChooserTest builds the whole app on a fake platform with a check
 * that waits on a timer, so a test sees the loading page first and calls answer() to let one
 * result through. UpdateRequiredScreenTest needs no app: it shows the screen directly with a
 * callback that counts downloads, and measures its layout, pixels and accessible names. Both rest
 * on the sample releases and colours defined at the top.
 */
#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QtTest/QTest>

#include "fake_platform.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/app_button.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/spinner.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/update/loading_page.h"
#include "ui/update/update_required_screen.h"
#include "ui_test_support.h"
#include "update/update_checker.h"
#include "wait_for.h"

namespace {

const QColor background(0xF5F4F1);
const QColor brand(0x3D8A5A);
const QColor brandSoft(0xC8F0D8);
const QColor surface(0xFFFFFF);
const QColor border(0xE5E4E1);

const QString notes = QStringLiteral("Faster device setup\nClearer error messages");

// A download link on the update host this build trusts.
QString releaseLink() {
    return QStringLiteral("https://") + UpdateChecker::builtInOrigin().host() +
           QStringLiteral("/zentrova-1.0.5.exe");
}
// Built before main() runs, in the order of this file, so notes has to stay defined above these
// two.
const UpdateInfo withNotes{QStringLiteral("1.0.5"), releaseLink(), notes, true};
const UpdateInfo withoutNotes{QStringLiteral("1.0.5"), releaseLink(), QString(), true};

QString accessibleName(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Where `widget` sits in `ancestor`'s coordinates.
QRect geometryIn(QWidget* widget, QWidget* ancestor) {
    // Works only when ancestor is a parent of widget, directly or further up, as mapTo() requires.
    // The result has the widget's full size, even where a scroll area clips it.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The update check's answer, held back until the test lets it through.
enum class Outcome { nothing, error, update, updateWithoutNotes };

// Runs the app with a held-back update check. After SetUp the check has started and the loading
// page is showing; nothing moves on until a test calls answer().
class RootChooserTest : public ThemedTest {
protected:
    void SetUp() override {
        // The folders do not exist, so no files left on the machine can influence a test.
        platform.support = platform.temp = QStringLiteral("/nonexistent");
        // A program run would fail with exit code 1, and TearDown reports it as well.
        platform.programs = [](const QString&, const QStringList&) {
            return ProgramOutput{.exitCode = 1};
        };
        // Single shot, so one call of answer() fires one timeout; a repeating timer would also
        // release any later check.
        release.setSingleShot(true);
        auto check = [this]() -> QCoro::Task<std::optional<UpdateInfo>> {
            ++checks;
            // Suspends here until answer() starts the timer. The outcome is read only after that,
            // so a test can choose it while the check is already running.
            co_await qCoro(&release, &QTimer::timeout);
            if (outcome == Outcome::error) throw AppError(QStringLiteral("no network"));
            if (outcome == Outcome::update) co_return withNotes;
            if (outcome == Outcome::updateWithoutNotes) co_return withoutNotes;
            co_return std::nullopt;
        };
        auto services =
            std::make_unique<AppServices>(platform, QStringLiteral(ZENTROVA_ASSET_DIR),
                                          QUrl(QStringLiteral("https://127.0.0.1:9/r")), check);
        app = showSetupApp(std::make_unique<AppState>(std::move(services)));
    }

    // Lets the check answer and waits until the cell holds its result.
    void answer(Outcome answer) {
        // Set before the timer starts, because the check reads it on resuming. A zero timeout
        // still needs the event loop, so the check resumes during the wait below and not inside
        // start().
        outcome = answer;
        release.start(0);
        AsyncCell<std::optional<UpdateInfo>>& cell = app->state().updateCheckCell;
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on and fails
        // at its own checks.
        ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    }

    void TearDown() override { EXPECT_TRUE(platform.programRuns.isEmpty()) << "a program ran"; }

    FakePlatform platform;
    QTimer release;
    Outcome outcome = Outcome::nothing;
    int checks = 0;
    // Declared last and so destroyed first, while the platform, the timer and the counter that its
    // check uses still exist.
    std::unique_ptr<SetupApp> app;
};

TEST_F(RootChooserTest, ShowsOnlyTheLoadingPageWhileTheCheckRuns) {
    EXPECT_EQ(checks, 1) << "the first watch starts the check";
    auto* loading = qobject_cast<LoadingPage*>(app->homePage());
    ASSERT_NE(loading, nullptr);
    // The loading page covers the whole window, and neither of the two possible next pages may
    // exist yet, not even hidden behind it.
    EXPECT_EQ(loading->geometry(), app->rect());
    EXPECT_EQ(app->findChild<ScreenStack*>(), nullptr);
    EXPECT_EQ(app->findChild<UpdateRequiredScreen*>(), nullptr);

    Spinner* spinner = loading->spinner();
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(geometryIn(spinner, app.get()).center(), app->rect().center());
    const QImage page = render(*app);
    EXPECT_TRUE(colourNear(page, {10, 10}, background));
    // Sampled near opposite corners, so a page that painted only part of the window would fail.
    EXPECT_TRUE(colourNear(page, {1270, 710}, background));
    EXPECT_TRUE(containsColour(page, geometryIn(spinner, app.get()), brand, 8));
}

// One answer of the check and the page it must lead to. notesBox is compared only when wizard is
// false, since the wizard has no update screen to ask.
struct ChoiceCase {
    const char* name;
    Outcome outcome;
    bool wizard;
    bool notesBox;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class RootChoiceTest : public RootChooserTest, public ::testing::WithParamInterface<ChoiceCase> {};

// No update and a failed check both lead to the wizard, so being offline does not block setup. An
// update leads to the update screen, with a notes box only if the release has notes.
TEST_P(RootChoiceTest, ReplacesTheLoadingPageWithThePageTheCheckCallsFor) {
    answer(GetParam().outcome);
    // findChild() also finds hidden widgets, so the loading page must have left the app's widget
    // tree and not just been covered.
    EXPECT_EQ(app->findChild<LoadingPage*>(), nullptr);
    EXPECT_EQ(app->homePage()->geometry(), app->rect());
    auto* update = qobject_cast<UpdateRequiredScreen*>(app->homePage());
    if (GetParam().wizard) {
        // In the wizard the home page is the screen stack itself, and the guide is the single page
        // on it.
        EXPECT_EQ(app->homePage(), &app->screens());
        EXPECT_EQ(app->screens().depth(), 1);
        EXPECT_NE(qobject_cast<ConnectionGuideScreen*>(app->screens().top()), nullptr);
        EXPECT_EQ(update, nullptr);
    } else {
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->release().version, QStringLiteral("1.0.5"));
        EXPECT_EQ(update->notesBox() != nullptr, GetParam().notesBox);
        EXPECT_EQ(app->findChild<ScreenStack*>(), nullptr);
    }
    // Replacing the page must not start the check a second time.
    EXPECT_EQ(checks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RootChoiceTest,
    ::testing::Values(ChoiceCase{"Nothing", Outcome::nothing, true, false},
                      ChoiceCase{"Error", Outcome::error, true, false},
                      ChoiceCase{"UpdateWithNotes", Outcome::update, false, true},
                      ChoiceCase{"UpdateWithoutNotes", Outcome::updateWithoutNotes, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootChooserTest, KeepsTheUpdateScreenForTheRestOfTheRun) {
    answer(Outcome::update);
    QWidget* screen = app->homePage();
    // Even a fresh answer of nothing no longer brings the wizard.
    app->state().updateCheckCell.invalidate();
    // The same page object must survive this answer: the pointer comparison below would also catch
    // an update screen that was rebuilt.
    answer(Outcome::nothing);
    EXPECT_EQ(app->homePage(), screen);
    EXPECT_EQ(app->findChild<ScreenStack*>(), nullptr);
    EXPECT_EQ(app->findChild<ConnectionGuideScreen*>(), nullptr);

    // The one control that takes input is the download button.
    QList<QWidget*> focusable;
    // Goes through every descendant of the app and keeps those that are visible and accept focus.
    // A second button or a focusable scroll area would make the list longer than one.
    for (QWidget* widget : app->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisible()) focusable.append(widget);
    }
    auto* update = qobject_cast<UpdateRequiredScreen*>(screen);
    EXPECT_EQ(focusable, QList<QWidget*>{update->downloadButton()});
}

TEST_F(RootChooserTest, DownloadOpensTheReleaseLinkAndTheScreenStays) {
    answer(Outcome::update);
    auto* update = qobject_cast<UpdateRequiredScreen*>(app->homePage());
    ASSERT_NE(update, nullptr);
    QTest::mouseClick(update->downloadButton(), Qt::LeftButton);
    EXPECT_EQ(platform.openedUrls, QList<QUrl>{QUrl(releaseLink())});
    // The second click shows that opening the link neither disables the button nor replaces the
    // screen.
    QTest::mouseClick(update->downloadButton(), Qt::LeftButton);
    EXPECT_EQ(platform.openedUrls.size(), 2) << "the button can be pressed again";
    EXPECT_EQ(app->homePage(), update);
}

TEST_F(RootChooserTest, DownloadDoesNothingVisibleWhenTheLinkCannotBeOpened) {
    // Makes the fake platform refuse links. The attempt still appears in openQueries while
    // openedUrls stays empty, which tells a refused link from a click that did nothing.
    platform.opensUrls = false;
    answer(Outcome::update);
    auto* update = qobject_cast<UpdateRequiredScreen*>(app->homePage());
    ASSERT_NE(update, nullptr);
    QTest::mouseClick(update->downloadButton(), Qt::LeftButton);
    EXPECT_EQ(platform.openQueries, QList<QUrl>{QUrl(releaseLink())});
    EXPECT_TRUE(platform.openedUrls.isEmpty());
    EXPECT_EQ(app->homePage(), update);
    // A failure to open the link must not bring up a modal message.
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

class UpdateRequiredScreenTest : public ThemedTest {
protected:
    // The callback captures the fixture, so the returned screen must not outlive the test. The
    // screen is sized and shown before it is returned, so that its layout is settled when tests
    // read geometry.
    std::unique_ptr<UpdateRequiredScreen> show(const UpdateInfo& release) {
        auto screen = std::make_unique<UpdateRequiredScreen>(release, [this] { ++downloads; });
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }
    int downloads = 0;
};

TEST_F(UpdateRequiredScreenTest, ShowsTheColumnFromTileToTheLastLine) {
    auto screen = show(withNotes);
    QWidget* column = screen->column();
    QStringList texts;
    QList<QRect> boxes;
    // Gathers texts and rectangles side by side, so one index serves both lists. The fixed indices
    // below are valid only because the exact list of texts is asserted first; the icon and the
    // body of the notes are not expected among the labels.
    for (QLabel* label : column->findChildren<QLabel*>()) {
        texts.append(label->text());
        boxes.append(geometryIn(label, column));
    }
    ASSERT_EQ(texts, QStringList({QStringLiteral("New Version Available"), QStringLiteral("v1.0.5"),
                                  QStringLiteral("What's New"),
                                  QStringLiteral("Please update to continue using the app.")}));
    const QRect title = boxes[0];
    const QRect line = boxes[3];
    const QRect pill = geometryIn(screen->versionPill(), column);
    const QRect box = geometryIn(screen->notesBox(), column);
    const QRect button = geometryIn(screen->downloadButton(), column);
    EXPECT_EQ(title.top(), 80 + 24) << "24 units under the 80-unit tile";
    // bottom() is the last row inside a rectangle, hence the extra - 1: a title ending at row 130
    // and a pill starting at row 139 are 8 units apart.
    EXPECT_EQ(pill.top() - title.bottom() - 1, 8);
    EXPECT_EQ(box.top() - pill.bottom() - 1, 16);
    EXPECT_EQ(button.top() - box.bottom() - 1, 24);
    EXPECT_EQ(line.top() - button.bottom() - 1, 12);
    // The column ends with its last line, without a margin that would shift the centring checked
    // below.
    EXPECT_EQ(line.bottom() + 1, column->height());
    EXPECT_EQ(button.width(), 240);
    EXPECT_LE(box.width(), 400);
    for (const QRect& part : {title, pill, box, button, line}) {
        EXPECT_NEAR(part.center().x(), column->width() / 2, 1) << "centred in the column";
    }
    // 640 and 360 are half of the 1280 by 720 given in show(); 1 unit is allowed for rounding.
    EXPECT_NEAR(geometryIn(column, screen.get()).center().x(), 640, 1);
    EXPECT_NEAR(geometryIn(column, screen.get()).center().y(), 360, 1);
}

TEST_F(UpdateRequiredScreenTest, PaintsTileAndPillOnBrandSoftAndTheNotesInABorderedBox) {
    auto screen = show(withNotes);
    const QImage image = render(*screen);
    // The tile is reached through its icon: the first IconLabel in the column must be a direct
    // child of the tile.
    const QRect tile =
        geometryIn(screen->column()->findChild<IconLabel*>()->parentWidget(), screen.get());
    ASSERT_EQ(tile.size(), QSize(80, 80));
    // This point and the next lie left of and above the middle 40 by 40 that holds the icon, so
    // they meet only the tile's fill.
    EXPECT_TRUE(colourNear(image, tile.topLeft() + QPoint(12, 40), brandSoft));
    EXPECT_TRUE(colourNear(image, tile.topLeft() + QPoint(40, 8), brandSoft));
    EXPECT_TRUE(containsColour(image, tile.adjusted(20, 20, -20, -20), brand, 8));
    EXPECT_TRUE(colourNear(image, tile.topLeft() + QPoint(-4, 40), background));

    const QRect pill = geometryIn(screen->versionPill(), screen.get());
    EXPECT_TRUE(colourNear(image, pill.topLeft() + QPoint(4, pill.height() / 2), brandSoft));
    EXPECT_TRUE(containsColour(image, pill, brand, 8)) << "the version in brand";

    const QRect box = geometryIn(screen->notesBox(), screen.get());
    EXPECT_TRUE(colourNear(image, box.topLeft() + QPoint(8, box.height() / 2), surface));
    // The border is sampled at the middle of the left and top edges, away from the corners.
    EXPECT_TRUE(colourNear(image, QPoint(box.left(), box.center().y()), border, 8));
    EXPECT_TRUE(colourNear(image, QPoint(box.center().x(), box.top()), border, 8));
    EXPECT_TRUE(colourNear(image, QPoint(box.left() - 2, box.center().y()), background));
}

TEST_F(UpdateRequiredScreenTest, KeepsTheLineBreaksOfTheNotesAsPlainText) {
    const UpdateInfo markup{QStringLiteral("1.0.5"), QString(),
                            QStringLiteral("<b>bold</b>\nsecond line\nthird line"), true};
    // A box with one line serves as the baseline. Subtracting its height cancels the heading and
    // padding, leaving the two further lines: 2 x 21 = 42 units.
    auto single = show(UpdateInfo{QStringLiteral("1.0.5"), QString(), QStringLiteral("one"), true});
    auto three = show(markup);
    QWidget* text = three->notesBox()->findChildren<QWidget*>().last();
    EXPECT_EQ(text->accessibleName(), markup.releaseNotes) << "shown as it came, tags and all";
    const int oneLine = single->notesBox()->height();
    // Each further line adds 1.5 times the 14-unit text size.
    EXPECT_EQ(three->notesBox()->height() - oneLine, 2 * 21);
}

TEST_F(UpdateRequiredScreenTest, LongNotesWrapInsideTheBoxAndKeepTheButtonReachable) {
    QString longNotes;
    // Sixty lines at 21 units come to at least 1260, well over the 720 of the screen, so the
    // button can be reached only by scrolling.
    for (int line = 1; line <= 60; ++line) {
        longNotes +=
            QStringLiteral("Change %1: the device list now explains every state it shows\n")
                .arg(line);
    }
    auto screen = show(UpdateInfo{QStringLiteral("1.0.5"), QString(), longNotes, true});
    EXPECT_LE(screen->notesBox()->width(), 400);
    auto* scroll = screen->findChild<QScrollArea*>();
    scroll->ensureWidgetVisible(screen->downloadButton());
    const QRect button = geometryIn(screen->downloadButton(), scroll->viewport());
    // The whole button has to fit in the viewport after scrolling, not just a part of it.
    EXPECT_TRUE(scroll->viewport()->rect().contains(button));
}

TEST_F(UpdateRequiredScreenTest, OffersOneFilledDownloadButtonWithAnIcon) {
    auto screen = show(withoutNotes);
    EXPECT_EQ(screen->notesBox(), nullptr);
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        EXPECT_NE(label->text(), QStringLiteral("What's New"));
    }
    AppButton* button = screen->downloadButton();
    EXPECT_EQ(button->label(), QStringLiteral("Download Update"));
    EXPECT_EQ(button->variant(), AppButtonVariant::primary);
    EXPECT_TRUE(button->leadingIcon().has_value());
    EXPECT_FALSE(button->trailingIcon().has_value());
    EXPECT_EQ(button->width(), 240);
    // Sampled 6 units from the left edge at half height, where the fill shows beside the icon and
    // label.
    EXPECT_TRUE(colourNear(render(*button), {6, button->height() / 2}, brand));
    EXPECT_EQ(accessibleName(button), QStringLiteral("Download Update"));
    // The pill shows "v1.0.5", but a screen reader gets the word written out.
    EXPECT_EQ(accessibleName(screen->versionPill()), QStringLiteral("Version 1.0.5"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(downloads, 2) << "the button stays usable";
}

}  // namespace
