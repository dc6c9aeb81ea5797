// The shipped program's update check at start, on a private X server: the build's update host
// is reached through a CONNECT proxy (its https_proxy) at a loopback HTTPS server, trusted
// through a test CA in the certificate folder the program is shown.
#include <QFile>
#include <QUrl>

#include "bundle_rig.h"
#include "connect_proxy.h"
#include "https_test_server.h"
#include "ui_test_support.h"

namespace {

const QColor brand(0x3D8A5A);
const QColor brandSoft(0xC8F0D8);  // the update screen's 80 x 80 download tile

bool updateScreenShown(const QImage& image) {
    const auto tile = boundsOfColour(image, image.rect(), brandSoft, 1);
    return tile && tile->width() >= 70 && tile->height() >= 70;
}

// The guide's Continue button: a long run of the brand colour.
bool guideShown(const QImage& image) {
    return findRun(image, brand, 150, image.rect()).has_value();
}

class UpdateProgram : public BundleRig {
protected:
    void SetUp() override {
        BundleRig::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        requirePrivateMounts();
        if (IsSkipped()) return;
        if (!certificates.isValid()) GTEST_SKIP() << "the openssl command is needed";
        ASSERT_TRUE(certificates.writeAuthorityFolder(certificateFolder.path()));
    }

    // Starts the program with the update host behind the proxy; the endpoint answers `version`.
    void startAnnouncing(const QByteArray& version) {
        CannedResponse document;
        document.body = R"({"version":")" + version + R"(","download_url":"https://)" +
                        updateHost.toUtf8() + R"(/setup.exe"})";
        document.contentType = "application/json";
        server.routes.insert(QStringLiteral("/api/version.json"), document);
        QProcessEnvironment viaProxy;
        viaProxy.insert(QStringLiteral("https_proxy"), proxy.url().toString());
        startWithoutAdb(QStringLiteral(ZENTROVA_BUNDLE_DIR), certificateFolder.path(), viaProxy);
        window = waitForWindow();
        ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    }

    // The libraries the window's process has loaded.
    QByteArray programMappings() const {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }

    const QString updateHost = QUrl(QStringLiteral(ZENTROVA_UPDATE_HOST)).host();
    const QString authority =
        updateHost + u':' + QString::number(QUrl(QStringLiteral(ZENTROVA_UPDATE_HOST)).port(443));
    const TestCertificates certificates = TestCertificates::issuedFor(updateHost);
    QTemporaryDir certificateFolder;
    HttpsTestServer server{certificates.server, certificates.serverKey};
    ConnectProxy proxy{authority, server.serverPort()};
    std::optional<X11Observer::Window> window;
};

TEST_F(UpdateProgram, ANewerReleaseShowsTheUpdateScreenWithoutTheNetworkInTheWindowsProcess) {
    startAnnouncing("99.0.0");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(updateScreenShown(lookUntil(*window, updateScreenShown)));
    EXPECT_EQ(server.requestedPaths, QStringList{QStringLiteral("/api/version.json")});
    EXPECT_EQ(proxy.requestedAuthorities, QStringList{authority});
    // The request ran in the fetch helper, and nothing downloaded or read an archive: the
    // window's process never loaded the network, TLS or ZIP libraries.
    const QByteArray mappings = programMappings();
    ASSERT_FALSE(mappings.isEmpty());
    for (const char* library :
         {"libssl", "opensslbackend", "libQt6Network", "libzip", "transfer.so"}) {
        EXPECT_FALSE(mappings.contains(library)) << "the window's process loaded " << library;
    }
}

TEST_F(UpdateProgram, TheCurrentReleaseShowsTheGuide) {
    startAnnouncing(ZENTROVA_VERSION);
    if (HasFatalFailure()) return;
    const QImage shown = lookUntil(*window, guideShown);
    EXPECT_TRUE(guideShown(shown));
    EXPECT_FALSE(updateScreenShown(shown));
    EXPECT_EQ(server.requestedPaths, QStringList{QStringLiteral("/api/version.json")});
}

}  // namespace
