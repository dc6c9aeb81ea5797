// The shipped program on a machine without ADB, on a private X server, driven with real X input
// (xdotool): platform-tools downloaded through the ADB missing panel, and platform-tools
// installed by hand while the panel is up. The download comes from a loopback HTTPS server that
// the program reaches under the build's download location through a CONNECT proxy (its
// https_proxy) and trusts through a test CA in the certificate folder it is shown.
#include <QDir>
#include <QDirIterator>
#include <functional>

#include "bundle_rig.h"
#include "connect_proxy.h"
#include "https_test_server.h"
#include "ui_test_support.h"
#include "zip_builder.h"

namespace {

const QColor brand(0x3D8A5A);
const QColor background(0xF5F4F1);
const QColor textSecondary(0x6D6C6A);
const QColor warningSoft(0xFEF3C7);  // the panel's tile
const QColor dangerSoft(0xFEE2E2);   // the error view's box
const QColor brandSoft(0xC8F0D8);    // the tile of a USB device's card
const QColor surfaceAlt(0xFAFAF8);   // the empty view's tile

// A tile of at least 30 x 30 in `colour`, where the window shows one.
std::optional<QRect> tileOf(const QImage& image, QColor colour) {
    const auto bounds = boundsOfColour(image, image.rect(), colour, 1);
    if (bounds && bounds->width() >= 30 && bounds->height() >= 30) return bounds;
    return std::nullopt;
}

bool panelShown(const QImage& image) { return tileOf(image, warningSoft).has_value(); }
bool cardShown(const QImage& image) { return tileOf(image, brandSoft).has_value(); }
bool emptyViewShown(const QImage& image) { return tileOf(image, surfaceAlt).has_value(); }
bool errorViewShown(const QImage& image) {
    const auto box = boundsOfColour(image, image.rect(), dangerSoft, 1);
    return box && box->width() >= 200;
}

class AdbSetupProgram : public BundleRig {
protected:
    void SetUp() override {
        BundleRig::SetUp();
        requireXdotool();
        if (IsSkipped() || HasFatalFailure()) return;
        requirePrivateMounts();
    }

    QImage screen() { return observer->capture(*window); }

    QImage lookUntil(const std::function<bool(const QImage&)>& seen) {
        return BundleRig::lookUntil(*window, seen);
    }

    // Starts the program without ADB, leaves the guide and waits for the ADB missing panel.
    void openThePanel(const QString& certificateFolder = {},
                      const QProcessEnvironment& extra = {}) {
        startWithoutAdb(QStringLiteral(ZENTROVA_BUNDLE_DIR), certificateFolder, extra);
        window = waitForWindow();
        ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
        const QImage guide = lookUntil([](const QImage& shown) {
            return findRun(shown, brand, 150, shown.rect()).has_value();
        });
        const auto continueButton = findRun(guide, brand, 150, guide.rect());
        ASSERT_TRUE(continueButton.has_value()) << "no Continue button seen";
        click(*window, *continueButton);
        ASSERT_TRUE(panelShown(lookUntil(panelShown))) << "no ADB missing panel";
    }

    // The panel's one filled button, above the bottom bar.
    static std::optional<QPoint> downloadButton(const QImage& shown) {
        return findRun(shown, brand, 100, QRect(0, 0, shown.width(), shown.height() - 90));
    }

    // The refresh row's Refresh: the grey text button under the left end of the panel.
    static std::optional<QPoint> refreshButtonUnderThePanel(const QImage& shown) {
        const auto tile = tileOf(shown, warningSoft);
        if (!tile) return std::nullopt;
        int bottom = tile->bottom();
        while (bottom < shown.height() - 1 &&
               colourDistance(shown.pixelColor(tile->center().x(), bottom), background) > 1) {
            ++bottom;
        }
        int left = tile->left();
        while (left > 0 &&
               colourDistance(shown.pixelColor(left, tile->center().y()), background) > 1) {
            --left;
        }
        const auto text = boundsOfColour(shown, QRect(left, bottom, 160, 60), textSecondary, 40);
        if (!text) return std::nullopt;
        return text->center();
    }

    void closeTheProgram() {
        observer->requestClose(*window);
        EXPECT_TRUE(waitForExit());
    }

    // What the program keeps under its home (the support folder with a downloaded ADB) goes.
    void forgetTheDownload() {
        ASSERT_TRUE(QDir(home.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(home.path()));
    }

    // What the adb the program downloaded under its home has run.
    QList<QStringList> downloadedAdbRuns() const {
        QList<QStringList> runs;
        QDirIterator folders(home.path(), {QStringLiteral("platform-tools")},
                             QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            for (const FakeAdb::Invocation& run : FakeAdb::invocationRecordsIn(folders.next())) {
                runs.append(run.args);
            }
        }
        return runs;
    }

    std::optional<X11Observer::Window> window;
};

TEST_F(AdbSetupProgram, DownloadEndsInTheDeviceCardWithNoErrorViewBetween) {
    const QUrl location(QStringLiteral(ZENTROVA_PLATFORM_TOOLS_URL));
    const TestCertificates certificates = TestCertificates::issuedFor(location.host());
    if (!certificates.isValid()) GTEST_SKIP() << "the openssl command is needed";
    QTemporaryDir certificateFolder;
    ASSERT_TRUE(certificates.writeAuthorityFolder(certificateFolder.path()));
    HttpsTestServer server(certificates.server, certificates.serverKey);
    // The new ADB lists its device a second late: the ADB path is found again long before.
    FakeAdb packed;
    packed.on({"devices"},
              {.stdOut = "List of devices attached\nR58M00000001\tdevice\n", .delay = 1s});
    server.response.body = makeZip(QList<ZipEntry>{{"platform-tools/", {}, 0755u}} +
                                   fakeAdbEntries(QStringLiteral("platform-tools/"), packed));
    const QString authority = location.host() + u':' + QString::number(location.port(443));
    ConnectProxy proxy(authority, server.serverPort());
    QProcessEnvironment viaProxy;
    viaProxy.insert(QStringLiteral("https_proxy"), proxy.url().toString());

    // It was a race: the same road, three times over.
    const int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        forgetTheDownload();
        openThePanel(certificateFolder.path(), viaProxy);
        if (HasFatalFailure()) return;
        const auto download = settled(*window, downloadButton);
        ASSERT_TRUE(download.has_value()) << "no Download ADB button";
        click(*window, *download);

        bool errorViewSeen = false;
        const QImage last = lookUntil([&](const QImage& shown) {
            errorViewSeen = errorViewSeen || errorViewShown(shown);
            return cardShown(shown);
        });
        EXPECT_TRUE(cardShown(last)) << "no device card after the download";
        EXPECT_FALSE(errorViewSeen) << "an error view showed between the download and the card";
        closeTheProgram();
    }
    const QString archive = location.path() + QStringLiteral("/platform-tools-latest-linux.zip");
    EXPECT_EQ(server.requestedPaths, QStringList(attempts, archive));
    EXPECT_EQ(proxy.requestedAuthorities.count(authority), attempts);
    EXPECT_TRUE(downloadedAdbRuns().contains(QStringList{"devices"}))
        << "the devices were read with the new ADB";
}

TEST_F(AdbSetupProgram, AdbInstalledByHandIsFoundByTheRefreshRow) {
    openThePanel();
    if (HasFatalFailure()) return;
    // Platform-tools installed by hand: an adb appears on the search path; no device attached.
    FakeAdb installed(searchPath.path());
    installed.on({"devices"}, {.stdOut = "List of devices attached\n"});

    const auto refresh = settled(*window, refreshButtonUnderThePanel);
    ASSERT_TRUE(refresh.has_value()) << "no Refresh under the panel";
    click(*window, *refresh);
    const QImage shown =
        lookUntil([](const QImage& image) { return !panelShown(image) && emptyViewShown(image); });
    EXPECT_FALSE(panelShown(shown)) << "the panel stayed";
    EXPECT_TRUE(emptyViewShown(shown)) << "no \"No devices found\" view";
    EXPECT_FALSE(errorViewShown(shown));
    const QList<QStringList> runs = installed.invocations();
    EXPECT_TRUE(runs.contains(QStringList{"kill-server"}) &&
                runs.contains(QStringList{"start-server"}))
        << "Refresh restarts the ADB server";
    EXPECT_TRUE(runs.contains(QStringList{"devices"}));
    closeTheProgram();
}

}  // namespace
