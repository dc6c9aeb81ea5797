#pragma once

// The two files a fake adb keeps beside its executable, shared by FakeAdb (which writes the table
// and reads the record) and the program (which reads the table and appends to the record). No Qt
// here: the program has none.
//
// Numbers are little-endian; a size is a u32 followed by that many raw bytes.
//
// table:       "ZFAT" u32:ruleCount, then each rule, oldest first:
//                u32:argumentCount, each argument u8:kind (0 literal, 1 any) size:bytes,
//                i32:exitCode u32:delayMilliseconds u8:flags (1 hang, 2 readsInput)
//                size:stdOut size:stdErr
// invocations: one entry an invocation, appended in one write:
//                u64:pid u32:argumentCount, each argument size:bytes (as UTF-8)
namespace FakeAdbFiles {

inline constexpr char tableName[] = "table";
inline constexpr char invocationsName[] = "invocations";
inline constexpr char tableMagic[4] = {'Z', 'F', 'A', 'T'};

inline constexpr unsigned char literalArgument = 0;
inline constexpr unsigned char anyArgument = 1;

inline constexpr unsigned char hangs = 1;
inline constexpr unsigned char readsInput = 2;

}  // namespace FakeAdbFiles
