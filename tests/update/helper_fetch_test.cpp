// The update check's request through a child process: the parent side against stand-in helpers
// (small scripts), and the shipped helper itself against bad locations and an untrusted server.
#include "update/helper_fetch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "https_test_server.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

const QUrl location(QStringLiteral("https://updates.example/api/version.json"));

class HelperFetchTest : public ::testing::Test {
protected:
    // A stand-in helper running `body` as a shell script.
    QString helper(const QByteArray& body) {
        const QString path = folder.filePath(QStringLiteral("helper"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    std::optional<FetchedDocument> fetch(const QString& program,
                                         std::chrono::milliseconds limit = 5000ms) {
        return waitForTask(helperFetch(program)(location, limit));
    }

    QTemporaryDir folder;
};

TEST_F(HelperFetchTest, ReadsTheContentTypeLineAndTheBodyAfterIt) {
    const auto answer =
        fetch(helper("printf 'application/json; charset=utf-8\\n{\"a\":\"%s\"}\\nmore' \"$1\""));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->contentType, "application/json; charset=utf-8");
    // The location arrives as the one argument; the body keeps its own line feeds.
    EXPECT_EQ(answer->body, "{\"a\":\"" + location.toEncoded() + "\"}\nmore");
}

TEST_F(HelperFetchTest, AnEmptyContentTypeAndAnEmptyBodyAreAnAnswer) {
    const auto answer = fetch(helper("printf '\\n'"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->contentType, "");
    EXPECT_EQ(answer->body, "");
}

struct FailureCase {
    const char* name;
    QByteArray script;
};

class HelperFailure : public HelperFetchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HelperFailure, YieldsNothing) { EXPECT_EQ(fetch(helper(GetParam().script)), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(
    Helpers, HelperFailure,
    ::testing::Values(FailureCase{"statusOneAfterWriting",
                                  "printf 'application/json\\n{}'\nexit 1"},
                      FailureCase{"noLineFeed", "printf 'application/json'"},
                      FailureCase{"killedBySignal", "printf 'application/json\\n{}'\nkill -9 $$"},
                      FailureCase{"noOutput", "exit 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelperFetchTest, AMissingHelperYieldsNothing) {
    EXPECT_EQ(fetch(folder.filePath(QStringLiteral("absent"))), std::nullopt);
}

// A helper still running at the limit is stopped: nothing is left behind to answer later.
TEST_F(HelperFetchTest, AHelperStillRunningAtTheLimitIsStoppedAndYieldsNothing) {
    const QString pidFile = folder.filePath(QStringLiteral("pid"));
    const QString program = helper("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(fetch(program, 700ms), std::nullopt);
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_LT(clock.elapsed(), 5000);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Reaped once the event loop hears of its end.
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid, 0) != 0; })) << "the helper still runs";
}

// The shipped helper: status 1 and no output for anything but a 200 answer over verified TLS.
class ShippedHelper : public ::testing::Test {
protected:
    struct Run {
        int status;
        QByteArray output;
        QByteArray errors;
    };
    // `extra` adds variables to an environment without proxies.
    static Run run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(extra);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_update_fetch"), arguments);
        EXPECT_TRUE(process.waitForFinished(15000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }
};

TEST_F(ShippedHelper, RefusesAnythingButOneHttpsLocation) {
    const QList<QStringList> refused = {
        {},
        {QStringLiteral("http://127.0.0.1:1/api/version.json")},
        {QStringLiteral("file:///etc/passwd")},
        {QStringLiteral("not a url")},
        {QStringLiteral("https://127.0.0.1:1/a"), QStringLiteral("https://127.0.0.1:1/b")},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Run result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
    }
}

// Offline the check ends at the name lookup, before Qt's network stack loads: the loader's log
// shows what each run loaded. A proxy or a host that resolves goes on to the request.
struct ReachCase {
    const char* name;
    const char* location;
    const char* httpsProxy;
    bool goesOnToTheRequest;
};

class ShippedHelperReach : public ShippedHelper, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ShippedHelperReach, LoadsTheNetworkStackOnlyWhenTheHostMayBeReached) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    if (*GetParam().httpsProxy) {
        environment.insert(QStringLiteral("https_proxy"),
                           QString::fromLatin1(GetParam().httpsProxy));
    }
    const Run result = run({QString::fromLatin1(GetParam().location)}, environment);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    ASSERT_TRUE(result.errors.contains("libc.so")) << "the loader's log is not seen";
    EXPECT_EQ(result.errors.contains("libQt6Network"), GetParam().goesOnToTheRequest);
    EXPECT_EQ(result.errors.contains("opensslbackend"), GetParam().goesOnToTheRequest);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, ShippedHelperReach,
    ::testing::Values(
        ReachCase{"unresolvable", "https://updates.invalid/api/version.json", "", false},
        ReachCase{"unresolvableWithUserAndPort",
                  "https://someone@updates.invalid:8443/api/version.json?a=b", "", false},
        // The proxy resolves the name (here no proxy listens).
        ReachCase{"unresolvableBehindAProxy", "https://updates.invalid/api/version.json",
                  "http://127.0.0.1:1", true},
        ReachCase{"resolvableName", "https://localhost:1/api/version.json", "", true},
        ReachCase{"addressInBrackets", "https://[::1]:1/api/version.json", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Without its request module the program still ends with status 1 and writes nothing.
TEST_F(ShippedHelper, WithoutItsRequestModuleEndsWithStatusOne) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("zentrova_update_fetch"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_update_fetch"), program));
    QProcess process;
    process.start(program, {QStringLiteral("https://localhost:1/api/version.json")});
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardOutput(), "");
    EXPECT_TRUE(process.readAllStandardError().contains("request module"));
}

TEST_F(ShippedHelper, DoesNotTrustACertificateFromAnUnknownAuthority) {
    if (!TestCertificates::shared().isValid()) GTEST_SKIP() << "the openssl command is needed";
    HttpsTestServer server(TestCertificates::shared().server, TestCertificates::shared().serverKey);
    server.response.body = R"({"version":"99.0.0"})";
    // The server runs on this thread: the helper is awaited without blocking it.
    QProcess process;
    process.start(
        QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_update_fetch"),
        {QStringLiteral("https://localhost:%1/api/version.json").arg(server.serverPort())});
    ASSERT_TRUE(waitUntil(&process, &QProcess::stateChanged,
                          [&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardOutput(), "");
}

}  // namespace
