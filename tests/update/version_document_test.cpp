/*
 * Checks how parseVersionDocument turns a response body and its Content-Type into an UpdateInfo,
 * or into nothing when the document is refused. Each row of the table holds both inputs and the
 * expected result, and one parameterised test compares them. The first rows vary the JSON itself,
 * the later ones the character set that the Content-Type selects.
 */
#include "update/version_document.h"

#include <gtest/gtest.h>

namespace {

struct DocumentCase {
    // The suite has no name generator, so its tests are numbered; this name reaches the output
    // through PrintTo.
    const char* name;
    QByteArray contentType;
    QByteArray body;
    // Empty when the whole document is refused, which differs from an UpdateInfo whose strings are
    // empty because the members were absent or null.
    std::optional<UpdateInfo> expected;
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class VersionDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(VersionDocumentTest, ReadsTheThreeMembers) {
    EXPECT_EQ(parseVersionDocument(GetParam().body, GetParam().contentType), GetParam().expected);
}

const QByteArray json = "application/json";

// The last member is expected to be false in every row, even where the body says "mandatory":true.
UpdateInfo parsed(const char* version, const char* link, const QString& notes) {
    return UpdateInfo{QString::fromUtf8(version), QString::fromUtf8(link), notes, false};
}

// The rows for character sets rest on two spellings of ü: the bytes C3 BC in UTF-8 and the single
// byte FC in Latin-1. C3 BC read as Latin-1 gives the two characters Ã¼, while a lone FC is
// invalid UTF-8, so the document is refused.
INSTANTIATE_TEST_SUITE_P(
    Documents, VersionDocumentTest,
    ::testing::Values(
        DocumentCase{
            "AllThree", json,
            R"({"version":"1.0.5","download_url":"https://a.example/x","release_notes":"Fixes"})",
            parsed("1.0.5", "https://a.example/x", QStringLiteral("Fixes"))},
        DocumentCase{"OthersIgnored", json,
                     R"({"version":"2","build":11,"mandatory":true,"download_url":null})",
                     parsed("2", "", QString())},
        DocumentCase{"AbsentAndNullReadEmpty", json, R"({"release_notes":null})",
                     parsed("", "", QString())},
        DocumentCase{"VersionNumber", json, R"({"version":1.05})", std::nullopt},
        DocumentCase{"LinkObject", json, R"({"download_url":{"href":"https://a.example"}})",
                     std::nullopt},
        DocumentCase{"NotesArray", json, R"({"release_notes":["a","b"]})", std::nullopt},
        DocumentCase{"VersionBoolean", json, R"({"version":true})", std::nullopt},
        DocumentCase{"TopLevelArray", json, R"([{"version":"1.0.5"}])", std::nullopt},
        DocumentCase{"TopLevelString", json, R"("1.0.5")", std::nullopt},
        DocumentCase{"NotJson", "text/html", "<html>1.0.5</html>", std::nullopt},
        DocumentCase{"Truncated", json, R"({"version":"1.0.5")", std::nullopt},
        DocumentCase{"Empty", json, "", std::nullopt},
        // Decoding by Content-Type.
        DocumentCase{"JsonIsUtf8", json, "{\"release_notes\":\"f\xc3\xbcr Ger\xc3\xa4te\"}",
                     parsed("", "", QStringLiteral(u"für Geräte"))},
        DocumentCase{"JsonMediaTypeInAnyCase", " Application/JSON ",
                     "{\"release_notes\":\"f\xc3\xbcr\"}", parsed("", "", QStringLiteral(u"für"))},
        DocumentCase{"OtherTypesAreLatin1", "text/plain", "{\"release_notes\":\"f\xc3\xbcr\"}",
                     parsed("", "", QStringLiteral(u"fÃ¼r"))},
        DocumentCase{"NoContentTypeIsLatin1", "", "{\"release_notes\":\"f\xfcr\"}",
                     parsed("", "", QStringLiteral(u"für"))},
        DocumentCase{"NamedCharsetOnJson", "application/json; charset=ISO-8859-1",
                     "{\"release_notes\":\"f\xfcr\"}", parsed("", "", QStringLiteral(u"für"))},
        DocumentCase{"QuotedCharsetOnText", "text/plain;Charset=\"utf-8\"",
                     "{\"release_notes\":\"f\xc3\xbcr\"}", parsed("", "", QStringLiteral(u"für"))},
        DocumentCase{"Latin1BytesAsJsonAreNotUtf8", json, "{\"release_notes\":\"f\xfcr\"}",
                     std::nullopt},
        DocumentCase{"UnknownCharset", "application/json; charset=x-no-such-set",
                     R"({"version":"1.0.5"})", std::nullopt}));

}  // namespace
