// The binary manifest decoder on crafted documents: each case breaks one rule of the format.
#include "provisioning/manifest_parser.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <stdexcept>

#include "agent_manifest.h"
#include "binary_xml_writer.h"

namespace {

const QString agent = QStringLiteral("com.morvell.emm");

std::optional<QString> parse(const QByteArray& bytes) { return parseManifestPackage(bytes); }

// Overwrites two bytes in place, little-endian, so the length of the data stays the same. The
// offset must leave two bytes before the end. data() detaches, so an array sharing the buffer
// keeps its old content.
void set16(QByteArray& bytes, qsizetype offset, quint16 value) {
    qToLittleEndian(value, bytes.data() + offset);
}
void set32(QByteArray& bytes, qsizetype offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// A document with one pool and one manifest element carrying `attributes`.
QByteArray manifestWith(const QStringList& pool, const QList<XmlAttribute>& attributes,
                        StringEncoding encoding = StringEncoding::utf16) {
    // The pool has to come before the element, whose name is index 0 of that pool. The offsets
    // that other tests count from the end rely on the element being the last chunk.
    BinaryXmlWriter writer;
    writer.addStringPool(pool, encoding);
    writer.addElementStart(0, attributes);
    return writer.document();
}

const QStringList basicPool = {QStringLiteral("manifest"), QStringLiteral("package"), agent};

// Offsets inside manifestWith(basicPool, ...) with UTF-16: document header 8, pool header 28.
constexpr qsizetype poolStart = 8;
// The string count follows the chunk's type (2 bytes), header size (2) and chunk size (4), so it
// stands at 8 + 8 = 16.
constexpr qsizetype poolCountOffset = poolStart + 8;

TEST(ManifestParser, ReadsTheGeneratedAgentManifest) {
    EXPECT_EQ(parse(agentManifest(agent, agent + ".receiver.DeviceOwnerReceiver")), agent);
}

TEST(ManifestParser, ReadsBothPoolEncodings) {
    for (const StringEncoding encoding : {StringEncoding::utf8, StringEncoding::utf16}) {
        EXPECT_EQ(parse(manifestWith(basicPool, {XmlAttribute::string(1, 2)}, encoding)), agent);
    }
}

TEST(ManifestParser, DecodesNonAsciiPackageInBothEncodings) {
    // The text is 18 UTF-16 units but 33 UTF-8 bytes, with characters of one, two and three bytes.
    // A decoder that took one count for the other would cut the name short or run past it.
    const QString name = QStringLiteral("com.πÇ现代.български");
    const QStringList pool = {QStringLiteral("manifest"), QStringLiteral("package"), name};
    for (const StringEncoding encoding : {StringEncoding::utf8, StringEncoding::utf16}) {
        EXPECT_EQ(parse(manifestWith(pool, {XmlAttribute::string(1, 2)}, encoding)), name);
    }
}

TEST(ManifestParser, ReadsTypedStringWhenRawValueIsAbsent) {
    const XmlAttribute typedOnly{1, XmlAttribute::noIndex, XmlAttribute::stringType, 2};
    EXPECT_EQ(parse(manifestWith(basicPool, {typedOnly})), agent);
}

TEST(ManifestParser, SkipsPackageWithoutRawValueAndNonStringType) {
    const XmlAttribute integer{1, XmlAttribute::noIndex, XmlAttribute::intType, 2};
    EXPECT_EQ(parse(manifestWith(basicPool, {integer})), std::nullopt);
    // A later attribute of the same name is still considered.
    EXPECT_EQ(parse(manifestWith(basicPool, {integer, XmlAttribute::string(1, 2)})), agent);
}

TEST(ManifestParser, MatchesNamesWhateverTheirNamespace) {
    EXPECT_EQ(parse(manifestWith(basicPool, {XmlAttribute::string(1, 2, /*ns=*/2)})), agent);
}

TEST(ManifestParser, EmptyPackageValueLetsTheScanGoOn) {
    BinaryXmlWriter writer;
    // Index 2 is an empty string. The first manifest element points to it and the second to index
    // 3, so the agent name comes back only if an empty value doesn't end the scan.
    writer.addStringPool({QStringLiteral("manifest"), QStringLiteral("package"), QString(), agent},
                         StringEncoding::utf16);
    writer.addElementStart(0, {XmlAttribute::string(1, 2)});
    writer.addElementEnd(0);
    writer.addElementStart(0, {XmlAttribute::string(1, 3)});
    EXPECT_EQ(parse(writer.document()), agent);
}

TEST(ManifestParser, SecondStringPoolReplacesTheFirst) {
    BinaryXmlWriter writer;
    writer.addStringPool(
        {QStringLiteral("manifest"), QStringLiteral("package"), QStringLiteral("first")},
        StringEncoding::utf16);
    // The pools differ in encoding as well as in the third string, so the encoding must be taken
    // anew from the second pool.
    writer.addStringPool(
        {QStringLiteral("manifest"), QStringLiteral("package"), QStringLiteral("second")},
        StringEncoding::utf8);
    writer.addElementStart(0, {XmlAttribute::string(1, 2)});
    EXPECT_EQ(parse(writer.document()), QStringLiteral("second"));
}

TEST(ManifestParser, ElementBeforeAnyPoolGivesNothing) {
    BinaryXmlWriter writer;
    writer.addElementStart(0, {XmlAttribute::string(1, 2)});
    writer.addStringPool(basicPool, StringEncoding::utf16);
    EXPECT_EQ(parse(writer.document()), std::nullopt);
}

TEST(ManifestParser, OnlyTheManifestElementCounts) {
    const QStringList pool = {QStringLiteral("application"), QStringLiteral("package"), agent};
    EXPECT_EQ(parse(manifestWith(pool, {XmlAttribute::string(1, 2)})), std::nullopt);
}

TEST(ManifestParser, DecodesLongLengthForms) {
    // A UTF-8 length above 127 takes two bytes, the first with its top bit set: 300 is 0x12C,
    // stored as 0x81 0x2C. A UTF-16 length above 32767 does likewise with units: 40000 is 0x9C40,
    // stored as 0x8000 0x9C40.
    const QString utf8Long(300, u'x');     // needs the two-byte UTF-8 length
    const QString utf16Long(40000, u'y');  // needs the two-unit UTF-16 length
    EXPECT_EQ(parse(manifestWith({QStringLiteral("manifest"), QStringLiteral("package"), utf8Long},
                                 {XmlAttribute::string(1, 2)}, StringEncoding::utf8)),
              utf8Long);
    EXPECT_EQ(parse(manifestWith({QStringLiteral("manifest"), QStringLiteral("package"), utf16Long},
                                 {XmlAttribute::string(1, 2)}, StringEncoding::utf16)),
              utf16Long);
}

TEST(ManifestParser, MalformedUtf8IsReplacedNotRejected) {
    // "com.x" with its last byte turned into a lone continuation byte.
    QByteArray bytes = manifestWith(
        {QStringLiteral("manifest"), QStringLiteral("package"), QStringLiteral("com.x")},
        {XmlAttribute::string(1, 2)}, StringEncoding::utf8);
    const qsizetype at = bytes.indexOf("com.x");
    bytes[at + 4] = char(0x80);
    EXPECT_EQ(parse(bytes), QStringLiteral("com.") + QChar(QChar::ReplacementCharacter));
}

TEST(ManifestParser, Utf16StringRunningPastItsChunkIsEmpty) {
    QByteArray bytes = manifestWith(basicPool, {XmlAttribute::string(1, 2)});
    // The explicit 6 is needed because the pattern holds zero bytes, at the first of which a plain
    // C string would end. The 16-bit length stands directly before the text, hence the step back
    // of 2.
    const qsizetype packageValue = bytes.indexOf(QByteArray("c\0o\0m\0", 6)) - 2;
    set16(bytes, packageValue, 0x7000);  // far more units than the chunk holds
    EXPECT_EQ(parse(bytes), std::nullopt);
}

TEST(ManifestParser, HugeStringCountNeedsNoMemoryPerString) {
    QByteArray bytes = manifestWith(basicPool, {XmlAttribute::string(1, 2)});
    // A table of 4294967295 offsets of 4 bytes would take about 16 GiB, so entries have to be
    // looked up when needed instead of being loaded up front.
    set32(bytes, poolCountOffset, 0xFFFFFFFF);
    // The real entries are still there; the announced rest lie beyond the chunk.
    EXPECT_EQ(parse(bytes), agent);
}

TEST(ManifestParser, IndexBeyondTheOffsetTableIsEmptyText) {
    QByteArray bytes = manifestWith(basicPool, {XmlAttribute::string(1, 2)});
    set32(bytes, poolCountOffset, 0xFFFFFFFF);
    const qsizetype element = bytes.size() - 56;  // element chunk: 36 bytes + one attribute
    // Past the 16-byte node header and the 4-byte namespace. The index is below the announced
    // count, so the count alone would admit it; its table entry would lie 12000000000 bytes in,
    // beyond the chunk and beyond 32-bit arithmetic.
    set32(bytes, element + 16 + 4, 3000000000u);  // element name index
    EXPECT_EQ(parse(bytes), std::nullopt);
}

TEST(ManifestParser, PoolHeaderBeyondTheDataRaisesOutOfRange) {
    // A document of 16 bytes whose only chunk is an 8-byte string pool header.
    QByteArray bytes(16, '\0');
    // The declared sizes agree: 16 bytes for the document, and 8 for both header and size of the
    // pool at offset 8. The first thing missing is the string count at 16, exactly where the data
    // ends.
    set16(bytes, 0, 0x0003);
    set16(bytes, 2, 8);
    set32(bytes, 4, 16);
    set16(bytes, 8, 0x0001);
    set16(bytes, 10, 8);
    set32(bytes, 12, 8);
    EXPECT_THROW(parse(bytes), std::out_of_range);
}

struct StructuralCase {
    const char* name;
    std::function<void(QByteArray&)> damage;
};

void PrintTo(const StructuralCase& c, std::ostream* os) { *os << c.name; }

class StructuralFault : public testing::TestWithParam<StructuralCase> {};

TEST_P(StructuralFault, GivesNothing) {
    QByteArray bytes = manifestWith(basicPool, {XmlAttribute::string(1, 2)});
    ASSERT_EQ(parse(bytes), agent);
    GetParam().damage(bytes);
    EXPECT_EQ(parse(bytes), std::nullopt);
}

// 16 bytes of node header, 20 of element fields and one 20-byte attribute. It holds while the
// element is the last chunk and has a single attribute.
const qsizetype elementFromEnd = 56;

// In a chunk the header size is at byte 2 and the chunk size at byte 4; the element's attribute
// start and size are at 16 + 8 and 16 + 10. The huge sizes test the arithmetic: 0xFFFFFFF0 read as
// a signed 32-bit number is -16 and would slip under an upper bound.
INSTANTIATE_TEST_SUITE_P(
    Table, StructuralFault,
    testing::Values(
        StructuralCase{"FirstChunkNotDocument", [](QByteArray& b) { set16(b, 0, 0x0000); }},
        StructuralCase{"ShorterThanEightBytes", [](QByteArray& b) { b.truncate(7); }},
        StructuralCase{"DocumentSizeZero", [](QByteArray& b) { set32(b, 4, 0); }},
        StructuralCase{"DocumentSizeBeyondData",
                       [](QByteArray& b) { set32(b, 4, quint32(b.size() + 1)); }},
        StructuralCase{"DocumentSizeOfFourGigabytes",
                       [](QByteArray& b) { set32(b, 4, 0xFFFFFFFF); }},
        StructuralCase{"ChunkHeaderBelowEight", [](QByteArray& b) { set16(b, poolStart + 2, 4); }},
        StructuralCase{"ChunkSizeBelowHeader", [](QByteArray& b) { set32(b, poolStart + 4, 4); }},
        StructuralCase{"ChunkRunsPastDocument",
                       [](QByteArray& b) { set32(b, poolStart + 4, 0xFFFFFFF0); }},
        StructuralCase{"ElementHeaderBelowSixteen",
                       [](QByteArray& b) { set16(b, b.size() - elementFromEnd + 2, 12); }},
        StructuralCase{"AttributeSizeBelowTwenty",
                       [](QByteArray& b) { set16(b, b.size() - elementFromEnd + 16 + 10, 19); }},
        StructuralCase{"AttributeStartPastChunk",
                       [](QByteArray& b) { set16(b, b.size() - elementFromEnd + 16 + 8, 0xFFFF); }},
        StructuralCase{"PackageValueIndexOutsidePool",
                       [](QByteArray& b) {
                           // Both indexes are moved to 3, one past the last of the three strings.
                           // With the raw value alone changed, the typed data would still name the
                           // agent.
                           set32(b, b.size() - 20 + 8, 3);   // raw value
                           set32(b, b.size() - 20 + 16, 3);  // typed data
                       }},
        StructuralCase{"EmptyPool", [](QByteArray& b) { set32(b, poolCountOffset, 0); }}),
    [](const testing::TestParamInfo<StructuralCase>& info) {
        return std::string(info.param.name);
    });

// Cutting a valid manifest anywhere never crashes: the cut document either gives nothing, the
// real package, or (pool header cut off) the out-of-range error.
TEST(ManifestParser, EveryTruncationIsHandled) {
    const QByteArray full = agentManifest(agent, agent + ".receiver.DeviceOwnerReceiver");
    for (qsizetype length = 0; length < full.size(); ++length) {
        QByteArray cut = full.left(length);
        EXPECT_EQ(parse(cut), std::nullopt) << "length " << length;
        // The size field takes bytes 4 to 7, so a shorter cut can't hold it. With the size
        // corrected, the parser gets past the document check and can meet the cut inside a chunk.
        if (length >= 8) set32(cut, 4, quint32(length));  // declare the cut size as the whole
        try {
            const std::optional<QString> package = parse(cut);
            EXPECT_TRUE(!package || *package == agent) << "length " << length;
        } catch (const std::out_of_range&) {
            // Below 32 bytes, fewer than the first 24 bytes of the pool header are present. From
            // 32 on, a cut must be answered without a throw.
            EXPECT_LT(length, poolStart + 24) << "only a cut pool header may raise";
        }
    }
}

}  // namespace
