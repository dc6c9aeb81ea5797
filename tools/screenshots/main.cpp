// Renders every screen and state of the wizard to PNG files at 1280 x 720, offscreen, for
// review. Usage: zentrova_screenshots <output folder> [asset folder]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QtTest/QTest>
#include <cstdio>
#include <memory>

#include "batch_shots.h"
#include "device_selection_shots.h"
#include "provisioning_shots.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/app_button.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/guide/guide_step_card.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/page/cancel_dialog.h"
#include "ui/selection/device_selection_screen.h"
#include "ui/update/loading_page.h"
#include "ui/update/update_required_screen.h"

namespace {

// For the pages shown on their own; the program's window is not resized here.
constexpr QSize windowSize(1280, 720);

// Lets transitions finish before a picture is taken.
void settle() { QTest::qWait(400); }

// Writes pictures into one folder. shoot() settles and grabs a window, while save() takes a
// finished image, which lets in the composed dialog picture and those of the other modules.
class Shooter {
public:
    explicit Shooter(QString folder) : m_folder(std::move(folder)) {}

    // The folder must exist already, and main creates it. A false result ends up in the exit
    // status.
    bool save(const QImage& image, const QString& name) {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        const bool saved = image.save(path);
        QTextStream(stdout) << (saved ? "wrote " : "FAILED ") << path << Qt::endl;
        return saved;
    }

    bool shoot(QWidget& window, const QString& name) {
        settle();
        return save(window.grab().toImage(), name);
    }

private:
    QString m_folder;
};

// The layout must be up to date first, or the maximum does not yet cover the whole content.
void scrollToBottom(QWidget& screen) {
    QScrollArea* scroll = screen.findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
}

// The dialog over its page, as the technician sees it: page, scrim, then the dialog centred.
QImage withDialog(QWidget& window, QDialog& dialog) {
    // The dialog is a window of its own and missing from the page's grab, so the two are grabbed
    // apart and painted together.
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    // Black at 138 of 255, about 54 %, darkens the page but leaves it readable.
    painter.fillRect(image.rect(), QColor(0, 0, 0, 138));
    const QImage box = dialog.grab().toImage();
    // Half the difference on each side: a box 400 wide in a window 1280 wide starts at 440.
    painter.drawImage((image.width() - box.width()) / 2, (image.height() - box.height()) / 2, box);
    return image;
}

}  // namespace

// Ends with 2 when no output folder is given, with 1 when the folder cannot be made or some
// picture failed, and with 0 otherwise.
int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: zentrova_screenshots <output folder> [asset folder]\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    const QString assets =
        arguments.size() > 2 ? arguments.at(2) : QStringLiteral(ZENTROVA_ASSET_DIR);
    if (!QDir().mkpath(folder)) return 1;
    Shooter shooter(folder);

    // Declared before the program's window and so destroyed after it, because the window's state
    // uses this platform.
    ShotDevices devices("R58M12345AB\tdevice\nemulator-5554\tunauthorized\n");
    Platform& platform = devices.platform();
    const std::unique_ptr<SetupApp> shown =
        showSetupApp(makeTestAppState(platform, AppServices::builtInPlatformToolsLocation(),
                                      std::nullopt, assets),
                     assets);
    SetupApp& app = *shown;
    bool ok = shooter.shoot(app, QStringLiteral("01-guide"));

    auto* guide = qobject_cast<ConnectionGuideScreen*>(app.screens().top());
    // QTest clicks the centre of a widget unless given a point. A fixed one near the top left
    // corner does not move with the card's height.
    for (GuideStepCard* card : guide->cards())
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 30));
    ok &= shooter.shoot(app, QStringLiteral("02-guide-expanded-top"));
    // Picture 02 has let the expanded cards settle, so the scroll range already includes them.
    scrollToBottom(*guide);
    ok &= shooter.shoot(app, QStringLiteral("03-guide-expanded-bottom"));

    QTest::mouseClick(guide->continueButton(), Qt::LeftButton);
    // The click has changed the screen by the time it returns, so the top of the stack is now the
    // selection screen.
    auto* selection = qobject_cast<DeviceSelectionScreen*>(app.screens().top());
    ok &= shooter.shoot(app, QStringLiteral("04-device-selection"));

    QTest::mouseClick(selection->cancelButton(), Qt::LeftButton);
    settle();
    // The dialog is looked up as a child of the selection screen. If it is missing, the run is
    // marked as failed and goes on.
    auto* dialog = selection->findChild<CancelDialog*>();
    ok &= dialog && shooter.save(withDialog(app, *dialog), QStringLiteral("05-cancel-dialog"));

    // The update check's pages, each on its own at the window's size.
    const auto shootAlone = [&](QWidget* page, const QString& name) {
        // Takes over the page and deletes it on return, so only one such page exists at a time.
        const std::unique_ptr<QWidget> owned(page);
        page->resize(windowSize);
        page->show();
        return shooter.shoot(*page, name);
    };
    ok &= shootAlone(new LoadingPage, QStringLiteral("40-loading-page"));
    UpdateInfo release{QStringLiteral("1.0.5"),
                       QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"),
                       QStringLiteral("Faster device detection over USB\n"
                                      "Clearer messages when a device is already managed\n"
                                      "Fixes for Android 14 devices"),
                       true};
    ok &=
        shootAlone(new UpdateRequiredScreen(release, [] {}), QStringLiteral("41-update-required"));
    // The same release without its notes, for the other layout of the page. Picture 41 and its
    // screen are done with by now.
    release.releaseNotes.clear();
    ok &= shootAlone(new UpdateRequiredScreen(release, [] {}),
                     QStringLiteral("42-update-required-no-notes"));
    ok &= shootDeviceSelection(folder, assets);
    // The temporary function object lives until the call returns, which is long enough for the
    // provisioning shooter to hold a mere reference to it.
    ok &= shootProvisioning(assets, [&](const QImage& image, const QString& name) {
        return shooter.save(image, name);
    });
    ok &= shootBatch(assets, [&](const QImage& image, const QString& name) {
        return shooter.save(image, name);
    });
    return ok ? 0 : 1;
}
