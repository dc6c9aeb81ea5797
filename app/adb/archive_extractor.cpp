#include "adb/archive_extractor.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>
#include <vector>

#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

namespace {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipEntryReader = std::unique_ptr<zip_file_t, ZipFileClose>;

// Opens the archive over a mapping of its file, so its bytes are never copied into memory.
ZipArchive openMapped(QFile& file) {
    const qint64 size = file.size();
    // libzip would read an empty file as an empty archive; an empty download is no archive.
    if (size == 0) throw AppError(u"Cannot decode the archive: the file is empty"_s);
    uchar* bytes = file.map(0, size);
    if (!bytes) {
        throw AppError(u"Cannot read "_s + file.fileName() + u": "_s + file.errorString());
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes, static_cast<zip_uint64_t>(size), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (source) zip_source_free(source);
        throw AppError(u"Cannot decode the archive: "_s + reason);
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path)) throw AppError(u"Cannot create the folder "_s + path);
}

// Decompresses one entry into a temporary file beside its target and gives it the target's
// name only once every byte is written and the entry's CRC has been checked (libzip checks it
// when the last byte is read), so that a damaged entry never stands under the final name. The
// temporary file goes on any error. Renaming over the target, rather than truncating it, also
// lets a running executable of that name (a started adb server) be replaced on Linux and macOS.
void writeEntry(zip_t* archive, zip_uint64_t index, const QString& target,
                std::vector<char>& buffer) {
    ZipEntryReader reader(zip_fopen_index(archive, index, 0));
    if (!reader) throw AppError(u"Cannot read "_s + target + u": "_s + zip_strerror(archive));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppError(u"Cannot write "_s + target + u": "_s + file.errorString());
    }
    zip_int64_t count = 0;
    while ((count = zip_fread(reader.get(), buffer.data(), buffer.size())) > 0) {
        if (file.write(buffer.data(), count) != count) {
            throw AppError(u"Cannot write "_s + target + u": "_s + file.errorString());
        }
    }
    if (count < 0) {
        throw AppError(u"Cannot read "_s + target + u": "_s + zip_file_strerror(reader.get()));
    }
    if (!file.commit()) {
        throw AppError(u"Cannot write "_s + target + u": "_s + file.errorString());
    }
}

QFileDevice::Permissions permissionsOf(zip_uint32_t mode) {
    const std::pair<zip_uint32_t, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions permissions;
    for (const auto& [bit, permission] : bits) {
        if (mode & bit) permissions |= permission;
    }
    return permissions;
}

// Applies the permission bits an archive made on a unix system stores for the entry.
void applyUnixMode(zip_t* archive, zip_uint64_t index, const QString& target) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return;
    const zip_uint32_t mode = (attributes >> 16) & 0777;
    if (system != ZIP_OPSYS_UNIX || mode == 0) return;
    if (!QFile::setPermissions(target, permissionsOf(mode))) {
        throw AppError(u"Cannot set the permissions of "_s + target);
    }
}

}  // namespace

void ArchiveExtractor::extract(const QString& archivePath, const QString& targetFolder) const {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(u"Cannot read "_s + archivePath + u": "_s + file.errorString());
    }
    const ZipArchive archive = openMapped(file);
    std::vector<char> buffer(256 * 1024);
    const zip_int64_t entryCount = zip_get_num_entries(archive.get(), 0);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(entryCount); ++index) {
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw AppError(u"Cannot decode the archive: "_s + zip_strerror(archive.get()));
        const QString name = QString::fromUtf8(rawName);
        if (!staysInside(name, m_os)) {
            DiagnosticLog::write(
                u"AdbBinaryManager: skipping archive entry outside the target: "_s + name);
            continue;
        }
        const QString target = targetFolder + u'/' + name;
        if (name.endsWith(u'/')) {
            makeFolder(target);
            continue;
        }
        makeFolder(QFileInfo(target).path());
        writeEntry(archive.get(), index, target, buffer);
        if (m_os != OperatingSystem::windows) applyUnixMode(archive.get(), index, target);
    }
}

bool ArchiveExtractor::staysInside(const QString& entryName, OperatingSystem os) {
    if (entryName.isEmpty() || entryName.startsWith(u'/') || entryName.startsWith(u'\\')) {
        return false;
    }
    if (os == OperatingSystem::windows && entryName.size() >= 2 && entryName[1] == u':') {
        return false;  // C:name and C:\name leave the folder on Windows
    }
    static const QRegularExpression separators(u"[/\\\\]"_s);
    return !entryName.split(separators).contains(u".."_s);
}
