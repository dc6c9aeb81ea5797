// The fake adb executable of the test kit: records its run in its own folder and answers from the
// table FakeAdb keeps there (see fake_adb_files.h). Plain C++ without Qt, so that it starts at
// once and, on Windows, needs no DLL beside it. A delay or a hang is a wait in this very
// process, so that ending the recorded process id ends the invocation; and it never outlives the
// test: it ends with the process that started it, or once its table is gone with the test's
// folder.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fake_adb_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, whose types it uses
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Bytes = std::string;

struct Rule {
    struct Argument {
        bool any = false;
        Bytes text;
    };
    std::vector<Argument> prefix;
    std::int32_t exitCode = 0;
    std::uint32_t delayMilliseconds = 0;
    unsigned char flags = 0;
    Bytes stdOut;
    Bytes stdErr;
};

// Reads the table's fields in order; any short read leaves it failed for good.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_data.empty(); }

    std::string_view take(std::size_t size) {
        if (m_failed || m_data.size() < size) {
            m_failed = true;
            return {};
        }
        const std::string_view taken = m_data.substr(0, size);
        m_data.remove_prefix(size);
        return taken;
    }
    std::uint32_t u32() {
        const std::string_view raw = take(4);
        std::uint32_t value = 0;
        for (std::size_t i = raw.size(); i > 0; --i) value = value << 8 | std::uint8_t(raw[i - 1]);
        return value;
    }
    unsigned char u8() {
        const std::string_view raw = take(1);
        return raw.empty() ? 0 : static_cast<unsigned char>(raw[0]);
    }
    Bytes sized() { return Bytes(take(u32())); }

private:
    std::string_view m_data;
    bool m_failed = false;
};

void appendU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

#ifdef _WIN32

using NativePath = std::wstring;

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back();  // the terminating NUL
    return converted;
}

NativePath ownFolder() {
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(size);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

NativePath inFolder(const NativePath& folder, const char* name) {
    return folder + L'\\' + std::wstring(name, name + std::strlen(name));
}

// Shared for deletion too, so that FakeAdb can rename a new table over this one meanwhile.
std::optional<Bytes> readWhole(const NativePath& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    Bytes content;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end. One piece only under a
// lock of the whole file (read access is for the lock): Wine finds the end and writes in two
// steps, where Windows does it in one.
bool tryAppendWhole(const NativePath& path, const Bytes& entry) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED whole{};
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    DWORD written = 0;
    const bool ok = locked &&
                    WriteFile(file, entry.data(), DWORD(entry.size()), &written, nullptr) &&
                    written == entry.size();
    if (locked) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file);
    return ok;
}

// A reader or another invocation may hold the file for a moment (Windows refuses a write to a
// range another handle has locked); the record is lost only when it stays refused.
bool appendWhole(const NativePath& path, const Bytes& entry) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (tryAppendWhole(path, entry)) return true;
        Sleep(10);
    }
    std::fprintf(stderr, "fake adb: the record stays refused (error %lu)\n", GetLastError());
    return false;
}

std::uint64_t ownPid() { return GetCurrentProcessId(); }

bool exists(const NativePath& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ULONGLONG creationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return ULONGLONG(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

// The id of the process that started this one; 0 when there is none to know of (a program
// started from outside Windows, as Wine starts one from a Unix shell).
DWORD parentId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

// The process that started this one, watched while an answer waits: Windows ends no process with
// its parent, so the wait looks at the parent's handle. Found at the first wait: that takes a look
// at every process, which an answer given at once need not pay for.
class Parent {
public:
    Parent() = default;
    ~Parent() {
        if (m_process) CloseHandle(m_process);
    }
    Parent(const Parent&) = delete;
    Parent& operator=(const Parent&) = delete;

    // Waits for `time`; false when the parent has ended meanwhile or before.
    bool waitFor(std::chrono::milliseconds time) {
        if (!m_found) find();
        if (m_gone) return false;
        if (!m_process) {
            Sleep(DWORD(time.count()));
            return true;
        }
        return WaitForSingleObject(m_process, DWORD(time.count())) == WAIT_TIMEOUT;
    }

private:
    void find() {
        m_found = true;
        const DWORD id = parentId();
        if (id == 0) return;
        m_process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        // Gone already, or its id is another's now: one started after this process.
        const ULONGLONG own = creationTime(GetCurrentProcess());
        m_gone = !m_process || (own != 0 && creationTime(m_process) > own);
    }

    HANDLE m_process = nullptr;
    bool m_found = false;
    bool m_gone = false;
};

void useBinaryStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

#else

using NativePath = std::string;

NativePath ownFolder() {
    std::string path(4096, '\0');
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(size > 0 ? std::size_t(size) : 0);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

NativePath inFolder(const NativePath& folder, const char* name) { return folder + '/' + name; }

std::optional<Bytes> readWhole(const NativePath& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    Bytes content;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0)
        content.append(buffer, std::size_t(got));
    ::close(file);
    return content;
}

// O_APPEND: one write of the whole entry never interleaves with another invocation's.
bool appendWhole(const NativePath& path, const Bytes& entry) {
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool ok = ::write(file, entry.data(), entry.size()) == ssize_t(entry.size());
    ::close(file);
    return ok;
}

std::uint64_t ownPid() { return std::uint64_t(::getpid()); }

bool exists(const NativePath& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The process that started this one: the kernel ends this process the moment its parent ends. A
// parent that ended before it was asked to shows in the parent id, which is then another's.
class Parent {
public:
    Parent() : m_id(::getppid()) { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

    // Waits for `time`; false when the parent has ended before.
    bool waitFor(std::chrono::milliseconds time) {
        if (::getppid() != m_id) return false;
        std::this_thread::sleep_for(time);
        return true;
    }

private:
    pid_t m_id;
};

void useBinaryStreams() {}

#endif

// No table is an empty one: no rule, every invocation exits 0 in silence.
std::optional<std::vector<Rule>> readTable(const NativePath& path) {
    const std::optional<Bytes> content = readWhole(path);
    if (!content) return std::vector<Rule>{};
    Reader reader(*content);
    if (reader.take(4) != std::string_view(FakeAdbFiles::tableMagic, 4)) return std::nullopt;
    std::vector<Rule> rules(reader.u32());
    for (Rule& rule : rules) {
        rule.prefix.resize(reader.u32());
        for (Rule::Argument& argument : rule.prefix) {
            argument.any = reader.u8() == FakeAdbFiles::anyArgument;
            argument.text = reader.sized();
        }
        rule.exitCode = std::int32_t(reader.u32());
        rule.delayMilliseconds = reader.u32();
        rule.flags = reader.u8();
        rule.stdOut = reader.sized();
        rule.stdErr = reader.sized();
        if (reader.failed()) return std::nullopt;
    }
    if (!reader.atEnd()) return std::nullopt;
    return rules;
}

bool matches(const Rule& rule, const std::vector<Bytes>& arguments) {
    if (rule.prefix.size() > arguments.size()) return false;
    for (std::size_t i = 0; i < rule.prefix.size(); ++i) {
        if (!rule.prefix[i].any && rule.prefix[i].text != arguments[i]) return false;
    }
    return true;
}

void writeAll(std::FILE* stream, const Bytes& bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void drainInput() {
    char buffer[65536];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

// Waits `time` before answering, for as long as the answer may still be taken: not once the
// process that asked has ended, nor once `table` has gone with the folder of the test that made
// it. False when the wait was cut short.
bool waitToAnswer(std::chrono::milliseconds time, Parent& parent, const NativePath& table) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + time;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        if (!parent.waitFor(std::min(left, std::chrono::milliseconds(100)))) return false;
        if (!exists(table)) return false;
    }
    return true;
}

int answer(const std::vector<Bytes>& arguments) {
    Parent parent;
    useBinaryStreams();
    const NativePath folder = ownFolder();
    const NativePath table = inFolder(folder, FakeAdbFiles::tableName);
    const std::optional<std::vector<Rule>> rules = readTable(table);

    Bytes entry;
    const std::uint64_t pid = ownPid();
    appendU32(entry, std::uint32_t(pid));
    appendU32(entry, std::uint32_t(pid >> 32));
    appendU32(entry, std::uint32_t(arguments.size()));
    for (const Bytes& argument : arguments) {
        appendU32(entry, std::uint32_t(argument.size()));
        entry += argument;
    }
    if (!appendWhole(inFolder(folder, FakeAdbFiles::invocationsName), entry)) {
        std::fputs("fake adb: cannot record this invocation\n", stderr);
        return 125;
    }
    if (!rules) {
        std::fputs("fake adb: the table is damaged\n", stderr);
        return 125;
    }

    // The newest rule whose arguments are a prefix of these.
    const Rule* chosen = nullptr;
    for (auto rule = rules->rbegin(); rule != rules->rend() && !chosen; ++rule) {
        if (matches(*rule, arguments)) chosen = &*rule;
    }
    if (!chosen) {
        // Answers `version` as ADB does, so that it is taken for one.
        if (arguments.size() == 1 && arguments[0] == "version") {
            std::fputs("Android Debug Bridge version 1.0.41\n", stdout);
        }
        return 0;
    }
    if (chosen->flags & FakeAdbFiles::readsInput) drainInput();
    const bool hangs = chosen->flags & FakeAdbFiles::hangs;
    const std::chrono::milliseconds wait =
        hangs ? std::chrono::hours(1) : std::chrono::milliseconds(chosen->delayMilliseconds);
    if (!waitToAnswer(wait, parent, table)) return 125;  // nobody to answer any more
    if (hangs) return chosen->exitCode;
    writeAll(stdout, chosen->stdOut);
    writeAll(stderr, chosen->stdErr);
    return chosen->exitCode;
}

}  // namespace

#ifdef _WIN32
// The C runtime's own split of the command line (-municode), as adb.exe sees it.
int wmain(int argc, wchar_t** argv) {
    std::vector<Bytes> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8(argv[i]));
    return answer(arguments);
}
#else
int main(int argc, char** argv) { return answer(std::vector<Bytes>(argv + 1, argv + argc)); }
#endif
