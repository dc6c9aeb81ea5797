// The CSV file spreadsheets open as it is: quoting, formula guard, header, cut-row repair.
#include "core/csv_append_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "core/app_error.h"
#include "record_file.h"

namespace {

// The UTF-8 byte order mark as raw bytes. Expected contents are built from it and compared byte
// for byte, so a missing or repeated mark shows.
const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

struct FieldCase {
    const char* name;
    QString field;
    QString written;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would be shown as a dump of the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class CsvField : public testing::TestWithParam<FieldCase> {};

// The guard goes in before the quoting. "\rx" first becomes '\rx and is then quoted for its
// carriage return, so the apostrophe stands inside the quotes; "\tx" gets the apostrophe alone, as
// a tab needs no quotes.
TEST_P(CsvField, IsQuotedAndGuarded) {
    EXPECT_EQ(CsvAppendFile::formatField(GetParam().field), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    testing::Values(FieldCase{"Plain", "R58M123", "R58M123"}, FieldCase{"Empty", "", ""},
                    FieldCase{"Comma", "a,b", "\"a,b\""},
                    FieldCase{"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    FieldCase{"LineFeed", "one\ntwo", "\"one\ntwo\""},
                    FieldCase{"CarriageReturnInside", "one\r\ntwo", "\"one\r\ntwo\""},
                    FieldCase{"LeadingEquals", "=1+2", "'=1+2"},
                    FieldCase{"LeadingPlus", "+1", "'+1"}, FieldCase{"LeadingMinus", "-1", "'-1"},
                    FieldCase{"LeadingAt", "@SUM(A1)", "'@SUM(A1)"},
                    FieldCase{"LeadingTab", "\tx", "'\tx"},
                    FieldCase{"LeadingCarriageReturn", "\rx", "\"'\rx\""},
                    FieldCase{"FormulaWithComma", "=HYPERLINK(\"x\",\"y\")",
                              "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
                    FieldCase{"EqualsNotFirst", "a=b", "a=b"}),
    [](const auto& info) { return std::string(info.param.name); });

class CsvAppendFileTest : public testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("record.csv")); }
    // A new object on each call, so a second file().append() has to learn from the file itself
    // that the header is already there.
    CsvAppendFile file() const { return CsvAppendFile(path(), {"A", "B"}); }
    QByteArray bytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The QFile is closed when it leaves this scope, so the content is on its way to the file
    // before a test appends. A failed ASSERT ends this helper, not the calling test.
    void write(const QByteArray& content) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir;
};

TEST_F(CsvAppendFileTest, NewFileStartsWithMarkAndHeaderOnce) {
    file().append({{"1", "x"}});
    file().append({{"2", "y"}, {"3", "z"}});
    EXPECT_EQ(bytes(), bom + "A,B\r\n1,x\r\n2,y\r\n3,z\r\n");
}

// What decides on the header is whether the file has content, not whether it exists.
TEST_F(CsvAppendFileTest, EmptyExistingFileGetsTheHeader) {
    write(QByteArray());
    file().append({{"1", "x"}});
    EXPECT_EQ(bytes(), bom + "A,B\r\n1,x\r\n");
}

TEST_F(CsvAppendFileTest, UnwritableFolderRaises) {
    CsvAppendFile missing(dir.filePath(QStringLiteral("no/such/folder/record.csv")), {"A"});
    EXPECT_THROW(missing.append({{"1"}}), AppError);
}

struct CutCase {
    const char* name;
    QByteArray cut;  // what a crash left after the complete rows
    // The fields a reader must find in the cut row once it has been closed.
    QStringList cutRecord;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutLastRow : public CsvAppendFileTest, public testing::WithParamInterface<CutCase> {};

// A new row written straight after the cut would become part of the old one, and after an open
// quote even a line end would be read as field text. The cut row therefore has to be ended, its
// quote included, and stays in the file as a record.
TEST_P(CutLastRow, NextRowStartsOnALineOfItsOwn) {
    write(bom + "A,B\r\n1,x\r\n" + GetParam().cut);
    file().append({{"2", "new, \"row\""}});
    const auto read = RecordFile::read(path());
    ASSERT_TRUE(read.has_value()) << bytes().toStdString();
    EXPECT_EQ(read->header, (QStringList{"A", "B"}));
    EXPECT_EQ(read->rows,
              (QList<QStringList>{{"1", "x"}, GetParam().cutRecord, {"2", "new, \"row\""}}));
}

// A closing CR LF does not prove a whole row: in AfterLineBreakInsideQuotes it belongs to the
// field. InsideDoubledQuote has three quotes, an odd number, so the field is still open and its
// value so far is: say "
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutLastRow,
    testing::Values(CutCase{"InsidePlainField", "2,Instal", {"2", "Instal"}},
                    CutCase{"AfterComma", "2,", {"2", ""}},
                    CutCase{"InsideQuotedField", "2,\"Failure [a,", {"2", "Failure [a,"}},
                    CutCase{"AfterLineBreakInsideQuotes", "2,\"one\r\n", {"2", "one\r\n"}},
                    CutCase{"InsideDoubledQuote", "2,\"say \"\"", {"2", "say \""}},
                    CutCase{"BetweenCarriageReturnAndLineFeed", "2,x\r", {"2", "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A crash of another writer after this one's last append is repaired without reading the rows
// before it again.
TEST_F(CsvAppendFileTest, ARowCutAfterTheLastAppendIsClosedToo) {
    // One object is used for both appends here, so whatever it knows of the file's end from the
    // first is out of date by the second.
    CsvAppendFile record = file();
    record.append({{"1", "x"}});
    QFile raw(path());
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write("2,\"cut");
    // Closing hands the buffered bytes to the file; the next append must find them there.
    raw.close();
    record.append({{"3", "y"}});
    const auto read = RecordFile::read(path());
    ASSERT_TRUE(read.has_value()) << bytes().toStdString();
    EXPECT_EQ(read->rows, (QList<QStringList>{{"1", "x"}, {"2", "cut"}, {"3", "y"}}));
}

// Writers that start together on a new file: one header, every row whole.
TEST_F(CsvAppendFileTest, WritersTakeTurns) {
    constexpr int writers = 4;
    constexpr int rowsEach = 25;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([this, writer] {
            // Each thread has an object of its own, so the file is all the writers share and turns
            // have to be taken through it. The field holds a comma and quotes, so two rows running
            // into each other would upset the parsing.
            CsvAppendFile own(path(), {"A", "B"});
            for (int row = 0; row < rowsEach; ++row) {
                own.append({{QString::number(writer), QStringLiteral("row, \"%1\"").arg(row)}});
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const auto read = RecordFile::read(path());
    ASSERT_TRUE(read.has_value()) << bytes().toStdString();  // one mark, whole rows
    EXPECT_EQ(read->header, (QStringList{"A", "B"}));
    // 4 writers with 25 rows each give 100 records; a lost row or a repeated header changes the
    // number.
    EXPECT_EQ(read->rows.size(), writers * rowsEach);
    EXPECT_FALSE(read->rows.contains(QStringList{"A", "B"})) << "a second header";
}

}  // namespace
