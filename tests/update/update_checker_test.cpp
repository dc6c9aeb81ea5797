/*
 * Runs the update check over real TLS against a local HTTPS server and compares the announced
 * release, or its absence, with what each answer should give. The fixture sets the running version
 * and the trusted authority, a test prepares the server's answer, and check() builds a fresh
 * checker and waits for its result. After each test the teardown also demands silence: no log
 * lines, no Qt warnings and no window, even when the check failed.
 */
#include "update/update_checker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTimer>

#include "fake_platform.h"
#include "https_test_server.h"
#include "memory_log_sink.h"
#include "update/network_fetch.h"
#include "wait_for.h"

namespace {

// Qt's own warnings and errors while it lives, so that a test sees everything the check said.
class CapturedQtMessages {
public:
    CapturedQtMessages() { previous = qInstallMessageHandler(&collect); }
    // The handler is put back before the list is cleared, so nothing can be added afterwards and
    // the next test starts with an empty list.
    ~CapturedQtMessages() {
        qInstallMessageHandler(previous);
        messages().clear();
    }
    // The list is static because Qt takes a plain function pointer as handler, which has no object
    // to store into. Two captures alive at once would therefore share it.
    static QStringList& messages() {
        static QStringList captured;
        return captured;
    }

private:
    // Debug and info messages are dropped; warnings and worse are kept, and none are passed on to
    // the previous handler.
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) messages().append(text);
    }
    QtMessageHandler previous;
};

const QString documentPath = QStringLiteral("/api/version.json");

// The arguments go in byte for byte, without JSON escaping or re-encoding. That lets a case send
// Latin-1 bytes in the notes, but a quote or backslash in an argument would change the JSON.
QByteArray document(const QByteArray& version, const QByteArray& link,
                    const QByteArray& notes = "Faster setup") {
    return R"({"version":")" + version + R"(","download_url":")" + link + R"(","release_notes":")" +
           notes + R"("})";
}

const QByteArray newerRelease = document("1.0.5", "https://localhost/zentrova-1.0.5.exe");

// The version is fixed at 1.0.5, so it fits only answers that carry that version.
UpdateInfo announced(const char* link, const QString& notes = QStringLiteral("Faster setup")) {
    return UpdateInfo{QStringLiteral("1.0.5"), QString::fromUtf8(link), notes, true};
}

CannedResponse answer(int status, QByteArray body, QByteArray contentType = "application/json") {
    CannedResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (!TestCertificates::shared().isValid()) {
            GTEST_SKIP() << "the openssl command is needed to make the test certificates";
        }
        // Replaces the authorities in this configuration alone; the default one stays as it is,
        // which the unknown-authority test relies on.
        trusting.setCaCertificates({TestCertificates::shared().authority});
        platform.version = QStringLiteral("1.0.4");
    }

    // The update host is "localhost": the test certificate names it, and links can then be
    // on its subdomains.
    QUrl origin() const {
        return QUrl(QStringLiteral("https://localhost:%1").arg(server.serverPort()));
    }

    // The checker is local, so it must outlive its task: the wait ends before the function
    // returns. Each call starts with a new checker and carries nothing over from an earlier one.
    std::optional<UpdateInfo> check(QSslConfiguration tls, QUrl at) {
        UpdateChecker checker(platform, std::move(at), networkFetch(std::move(tls)));
        return waitForTask(checker.checkForUpdate());
    }
    std::optional<UpdateInfo> check() { return check(trusting, origin()); }

    // Runs before the members are destroyed, while the captured messages are still there to read.
    void TearDown() override {
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(CapturedQtMessages::messages().isEmpty())
            << CapturedQtMessages::messages().join('\n').toStdString();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "something was shown";
    }

    // Members are built in this order and destroyed in reverse. Qt messages are thus captured once
    // the server and the rest exist, and the handler is restored before they go.
    HttpsTestServer server{TestCertificates::shared().server, TestCertificates::shared().serverKey};
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    FakePlatform platform;
    CapturedLog log;
    CapturedQtMessages qtMessages;
};

struct AnswerCase {
    const char* name;
    CannedResponse response;
    // Empty when nothing may be announced; otherwise the whole value is compared, notes included.
    std::optional<UpdateInfo> expected;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class UpdateAnswerTest : public UpdateCheckerTest,
                         public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdateAnswerTest, AnnouncesOnlyANewerReleaseWithATrustedLink) {
    server.response = GetParam().response;
    EXPECT_EQ(check(), GetParam().expected);
    // Exactly one request is expected in every case, so an error status is not retried, and a
    // refusal comes from the answer rather than from not asking.
    EXPECT_EQ(server.requestedPaths, QStringList{documentPath});
}

// The text cases fix how the notes are decoded. Bytes FC and E4 are ü and ä in Latin-1, which
// applies when a plain-text or missing content type names no charset; JSON without a charset is
// read as UTF-8, and a named charset wins over both. Missing notes are accepted as empty, while
// notes of the wrong type void the answer. CutShort keeps 20 bytes, ending just after the
// version's comma and the next opening quote.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    ::testing::Values(
        AnswerCase{"Newer", answer(200, newerRelease),
                   announced("https://localhost/zentrova-1.0.5.exe")},
        AnswerCase{"SameVersion", answer(200, document("1.0.4", "https://localhost/x")),
                   std::nullopt},
        AnswerCase{"NotFoundWithValidBody", answer(404, newerRelease), std::nullopt},
        AnswerCase{"ServerErrorWithValidBody", answer(500, newerRelease), std::nullopt},
        AnswerCase{"VersionOfWrongType",
                   answer(200, R"({"version":105,"download_url":"https://localhost/x"})"),
                   std::nullopt},
        AnswerCase{"NotesOfWrongType",
                   answer(200, R"({"version":"1.0.5","download_url":"https://localhost/x",)"
                               R"("release_notes":["Faster"]})"),
                   std::nullopt},
        AnswerCase{"NotAnObject", answer(200, "[" + newerRelease + "]"), std::nullopt},
        AnswerCase{"NotJson", answer(200, "<html>1.0.5</html>", "text/html"), std::nullopt},
        AnswerCase{"CutShort", answer(200, newerRelease.left(20)), std::nullopt},
        AnswerCase{"NoLink", answer(200, R"({"version":"1.0.5"})"), std::nullopt},
        AnswerCase{"HttpLink", answer(200, document("1.0.5", "http://localhost/x")), std::nullopt},
        AnswerCase{"LinkOnAnotherHost",
                   answer(200, document("1.0.5", "https://downloads.example.org/x")), std::nullopt},
        AnswerCase{"LinkOnAHostEndingInTheSameLetters",
                   answer(200, document("1.0.5", "https://evillocalhost/x")), std::nullopt},
        AnswerCase{"LinkOnASubdomain",
                   answer(200, document("1.0.5", "https://downloads.localhost/x")),
                   announced("https://downloads.localhost/x")},
        AnswerCase{"NoNotes",
                   answer(200, R"({"version":"1.0.5","download_url":"https://localhost/x"})"),
                   announced("https://localhost/x", QString())},
        AnswerCase{
            "Latin1WithoutCharset",
            answer(200, document("1.0.5", "https://localhost/x", "F\xfcr Ger\xe4te"), "text/plain"),
            announced("https://localhost/x", QStringLiteral(u"Für Geräte"))},
        AnswerCase{"Latin1WithoutContentType",
                   answer(200, document("1.0.5", "https://localhost/x", "F\xfcr Ger\xe4te"), ""),
                   announced("https://localhost/x", QStringLiteral(u"Für Geräte"))},
        AnswerCase{
            "Utf8AsJson",
            answer(200, document("1.0.5", "https://localhost/x", "F\xc3\xbcr Ger\xc3\xa4te")),
            announced("https://localhost/x", QStringLiteral(u"Für Geräte"))},
        AnswerCase{"NamedCharset",
                   answer(200, document("1.0.5", "https://localhost/x", "F\xc3\xbcr Ger\xc3\xa4te"),
                          "text/plain; charset=utf-8"),
                   announced("https://localhost/x", QStringLiteral(u"Für Geräte"))},
        AnswerCase{"NamedLatin1OnJson",
                   answer(200, document("1.0.5", "https://localhost/x", "F\xfcr Ger\xe4te"),
                          "application/json; charset=iso-8859-1"),
                   announced("https://localhost/x", QStringLiteral(u"Für Geräte"))}));

TEST_F(UpdateCheckerTest, FollowsARedirectToAnotherPathOnTheSameServer) {
    CannedResponse moved = answer(302, "", "");
    // The location is a path without a host, to be resolved against the address first asked.
    moved.location = "/api/v2/version.json";
    server.routes.insert(documentPath, moved);
    server.routes.insert(QStringLiteral("/api/v2/version.json"), answer(200, newerRelease));
    EXPECT_EQ(check(), announced("https://localhost/zentrova-1.0.5.exe"));
    EXPECT_EQ(server.requestedPaths,
              QStringList({documentPath, QStringLiteral("/api/v2/version.json")}));
}

TEST_F(UpdateCheckerTest, GivesUpOnAnAnswerStillArrivingAfterFiveSeconds) {
    // One byte every 50 ms: the whole valid answer would take about 8 seconds.
    CannedResponse slow = answer(200, newerRelease + QByteArray(60, ' '));
    slow.trickleMilliseconds = 50;
    server.response = slow;
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_GT(server.trickledBytes, 0) << "the answer had started";
    EXPECT_LT(server.trickledBytes, slow.body.size()) << "the check waited for the whole body";
}

// The limit covers the whole answer, but a slow one within it counts: the second half of this
// one arrives after three seconds.
TEST_F(UpdateCheckerTest, AnAnswerCompleteAfterThreeSecondsStillCounts) {
    CannedResponse late = answer(200, newerRelease);
    // Half of the 104 bytes is 52, so the answer stops in the middle of the link and cannot be
    // parsed until the rest arrives.
    late.holdAt = {late.body.size() / 2};
    server.response = late;
    bool heldBack = false;
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] {
        // Read before the release, which ends the hold; the flag proves that the check really
        // waited for the second half.
        heldBack = server.isHolding();
        server.releaseHeld();
    });
    // Started before check(), which does not return until the result is in; the timer fires while
    // that wait runs the event loop.
    release.start(3000);
    EXPECT_EQ(check(), announced("https://localhost/zentrova-1.0.5.exe"));
    EXPECT_TRUE(heldBack) << "the answer was not held back until then";
}

TEST_F(UpdateCheckerTest, NeverAsksAnHttpOrigin) {
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    EXPECT_EQ(check(trusting, QUrl(QStringLiteral("http://localhost:%1").arg(plain.serverPort()))),
              std::nullopt);
    // A connection is noticed through the event loop, so without this step an attempt could go
    // unseen and the test would pass wrongly.
    QCoreApplication::processEvents();
    EXPECT_FALSE(plain.hasPendingConnections()) << "the check connected";
}

// The server offers a valid newer release, so the empty result can only come from the default
// configuration not knowing the test authority.
TEST_F(UpdateCheckerTest, DoesNotTrustACertificateFromAnUnknownAuthority) {
    server.response = answer(200, newerRelease);
    EXPECT_EQ(check(QSslConfiguration::defaultConfiguration(), origin()), std::nullopt);
}

TEST_F(UpdateCheckerTest, YieldsNothingWhenNoServerListens) {
    // Listening first makes the system pick a free port; closing it again leaves a port where a
    // connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(check(trusting, QUrl(QStringLiteral("https://localhost:%1").arg(port))),
              std::nullopt);
}

// The same 1.0.5 answer serves both checks: equal to the running 1.0.5 it yields nothing, above
// 1.0.3 it is announced. The version is changed between the two calls.
TEST_F(UpdateCheckerTest, ComparesWithTheVersionInformationOfTheRunningProgram) {
    server.response = answer(200, newerRelease);
    platform.version = QStringLiteral("1.0.5");
    EXPECT_EQ(check(), std::nullopt);
    platform.version = QStringLiteral("1.0.3");
    EXPECT_EQ(check(), announced("https://localhost/zentrova-1.0.5.exe"));
}

}  // namespace
