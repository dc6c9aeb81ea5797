// The test kit's reader of the provisioning record: what every record test relies on to see a
// damaged file as damaged.
#include "record_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Feeds byte strings to RecordFile::parse and checks that it returns either the header with all
// rows or nothing, never a part of a file. The last test writes a real file and reaches it in two
// ways, by searching from a home folder and by naming its folder. The bytes here are the UTF-8
// byte-order mark, which each readable input starts with.
const QByteArray mark = QByteArrayLiteral("\xEF\xBB\xBF");

struct ReadCase {
    const char* name;
    QByteArray bytes;
    std::optional<QStringList> header;  // nothing: the file does not read
    // Empty by default, so a file with only a header and the refused inputs can leave it out.
    QList<QStringList> rows{};
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RecordFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordFileRead, TakesOnlyAWholeStrictFile) {
    const std::optional<RecordFile> read = RecordFile::parse(GetParam().bytes);
    // Has to stop the test on a mismatch: otherwise the lines below could read an empty optional.
    ASSERT_EQ(read.has_value(), GetParam().header.has_value());
    if (!read) return;
    EXPECT_EQ(read->header, *GetParam().header);
    EXPECT_EQ(read->rows, GetParam().rows);
}

// Each line, the last one included, must end in CR LF, which is how a file cut short is noticed.
// Inside quotes, commas and line breaks are text and a doubled quote stands for one, so "say
// ""hi""" reads as say "hi". An empty field and a quoted empty field read the same. Each row needs
// as many fields as the header: under A,B both "1" and "1,2,3" make the whole file unreadable.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, RecordFileRead,
    ::testing::Values(ReadCase{"headerAndRows",
                               mark + "A,B\r\n1,x\r\n2,y\r\n",
                               QStringList{"A", "B"},
                               {{"1", "x"}, {"2", "y"}}},
                      ReadCase{"headerOnly", mark + "A,B\r\n", QStringList{"A", "B"}},
                      ReadCase{"quotedFields",
                               mark + "A,B\r\n\"a,b\",\"say \"\"hi\"\"\r\nthen\"\r\n",
                               QStringList{"A", "B"},
                               {{"a,b", "say \"hi\"\r\nthen"}}},
                      ReadCase{"emptyFields",
                               mark + "A,B,C\r\n,\"\",\r\n",
                               QStringList{"A", "B", "C"},
                               {{"", "", ""}}},
                      ReadCase{"utf8Text",
                               mark + "A\r\n\xc3\xbc\xe2\x9c\x93\r\n",
                               QStringList{"A"},
                               {{QString::fromUtf8("\xc3\xbc\xe2\x9c\x93")}}},
                      ReadCase{"secondMarkStaysInTheFirstField", mark + mark + "A\r\n",
                               QStringList{QString(QChar(0xFEFF)) + "A"}},
                      ReadCase{"noMark", "A,B\r\n1,x\r\n", std::nullopt},
                      ReadCase{"onlyTheMark", mark, std::nullopt},
                      ReadCase{"invalidUtf8", mark + "A\r\ncaf\xe9\r\n", std::nullopt},
                      ReadCase{"quoteInsideAPlainField", mark + "A\r\nab\"c\r\n", std::nullopt},
                      ReadCase{"textAfterTheClosingQuote", mark + "A\r\n\"ab\"c\r\n", std::nullopt},
                      ReadCase{"quoteNeverClosed", mark + "A\r\n\"abc\r\n", std::nullopt},
                      ReadCase{"bareLineFeed", mark + "A\r\n1\n2\r\n", std::nullopt},
                      ReadCase{"bareCarriageReturn", mark + "A\r\n1\r2\r\n", std::nullopt},
                      ReadCase{"lastRowCutShort", mark + "A,B\r\n1,x", std::nullopt},
                      ReadCase{"lastRowCutAfterAComma", mark + "A,B\r\n1,", std::nullopt},
                      ReadCase{"rowShorterThanTheHeader", mark + "A,B\r\n1\r\n", std::nullopt},
                      ReadCase{"rowLongerThanTheHeader", mark + "A,B\r\n1,2,3\r\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A program's record lies in its support folder, wherever the platform puts that in its home.
TEST(RecordFile, IsFoundInAFolderUnderTheHome) {
    QTemporaryDir home;
    // An empty home gives no result, so what is found later can only be the file written below.
    EXPECT_FALSE(RecordFile::findUnder(home.path()).has_value());
    const QString folder = home.filePath(".local/share/ZENTROVA MDM");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath("provisioning-record.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(mark + "Serial\r\nR58M123\r\n");
    // Closing flushes the buffered bytes; without it the readers could find an empty file.
    file.close();

    const std::optional<RecordFile> found = RecordFile::findUnder(home.path());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->rows, QList<QStringList>{{"R58M123"}});
    // Unlike findUnder, readIn is given the very folder that holds the file.
    const std::optional<RecordFile> inFolder = RecordFile::readIn(folder);
    ASSERT_TRUE(inFolder.has_value());
    EXPECT_EQ(inFolder->header, QStringList{"Serial"});
}

}  // namespace
