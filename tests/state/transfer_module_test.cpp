// The transfer module as the window uses it: the built data/transfer.so loaded on first use, its
// services answering through it and its log entries reaching this process's log.
#include "state/transfer_module.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/app_error.h"
#include "fake_platform.h"
#include "memory_log_sink.h"
#include "wait_for.h"
#include "zip_builder.h"

namespace {

const QString builtModule = QStringLiteral(ZENTROVA_BUNDLE_DIR "/data/transfer.so");

TEST(TransferModule, ReadsAZipEntryThroughTheBuiltModule) {
    const TransferKit kit = moduleTransferKit(builtModule);
    const QByteArray archive = makeZip({{"AndroidManifest.xml", "manifest bytes", 0644u}});
    EXPECT_EQ(kit.readZipEntry(archive, "AndroidManifest.xml"), QByteArray("manifest bytes"));
    EXPECT_EQ(kit.readZipEntry(archive, "classes.dex"), std::nullopt);
    EXPECT_EQ(kit.readZipEntry("not a zip archive", "AndroidManifest.xml"), std::nullopt);
}

// The module has a log of its own, which must write into this one.
TEST(TransferModule, ADownloadFailureInTheModuleIsWrittenToTheProcesssLog) {
    CapturedLog log;
    QTemporaryDir support;
    FakePlatform platform;
    platform.support = support.path();
    const TransferKit kit = moduleTransferKit(builtModule);
    // Nothing listens on port 1: the download fails, and the module logs why.
    const auto downloader =
        kit.makeDownloader(platform, QUrl(QStringLiteral("https://127.0.0.1:1/repository")));
    EXPECT_EQ(waitForTask(downloader->downloadAndExtract([](qint64, qint64) {})), std::nullopt);
    ASSERT_FALSE(log.lines().isEmpty()) << "the module's entry did not reach the log";
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("downloadAndExtract failed")))
        << log.lines().last().toStdString();
}

// A missing module fails the use that needs it, with its reason, and nothing before.
TEST(TransferModule, AMissingModuleFailsOnlyTheUseThatNeedsIt) {
    FakePlatform platform;
    const TransferKit kit = moduleTransferKit(QStringLiteral("/nonexistent/transfer.so"));
    const auto downloader =
        kit.makeDownloader(platform, QUrl(QStringLiteral("https://127.0.0.1:1/repository")));
    ASSERT_NE(downloader, nullptr);
    try {
        waitForTask(downloader->downloadAndExtract([](qint64, qint64) {}));
        ADD_FAILURE() << "the download ran without the module";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Cannot load the transfer module: ")))
            << error.text().toStdString();
    }
    EXPECT_THROW(kit.readZipEntry("PK", "AndroidManifest.xml"), AppError);
}

}  // namespace
