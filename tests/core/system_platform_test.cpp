// The real platform's own facts that do not depend on the machine.
#include "core/system_platform.h"

#include <gtest/gtest.h>

namespace {

// Outside Windows no version resource exists: the version the build was made as stands in.
TEST(SystemPlatform, ProgramVersionIsTheReleaseNumber) {
    EXPECT_EQ(SystemPlatform().programVersion(), QStringLiteral(ZENTROVA_VERSION));
}

// A program without a desktop (the command line) opens nothing, not even a well-formed link.
TEST(SystemPlatform, WithoutAnOpenerOpensNoLink) {
    SystemPlatform platform;
    const QUrl link(QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"));
    EXPECT_FALSE(platform.canOpenUrl(link));
    EXPECT_FALSE(platform.openUrl(link));
}

// The opener put in place is asked, with the link as given.
TEST(SystemPlatform, LinksGoThroughTheOpenerPutInPlace) {
    class RecordingOpener final : public UrlOpener {
    public:
        explicit RecordingOpener(QList<QUrl>& opened) : m_opened(opened) {}
        bool canOpen(const QUrl& url) const override { return url.scheme() == "https"; }
        bool open(const QUrl& url) override {
            m_opened.append(url);
            return true;
        }

    private:
        QList<QUrl>& m_opened;
    };
    QList<QUrl> opened;
    SystemPlatform platform(std::make_unique<RecordingOpener>(opened));
    const QUrl link(QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"));

    EXPECT_TRUE(platform.canOpenUrl(link));
    EXPECT_FALSE(platform.canOpenUrl(QUrl(QStringLiteral("ftp://updates.zentrova.example/"))));
    EXPECT_TRUE(platform.openUrl(link));
    EXPECT_EQ(opened, QList<QUrl>{link});
}

}  // namespace
