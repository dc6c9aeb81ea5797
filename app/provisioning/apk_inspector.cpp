#include "provisioning/apk_inspector.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/app_error.h"
#include "provisioning/binary_xml_string_pool.h"
#include "provisioning/little_endian_bytes.h"

namespace {

constexpr char manifestEntryName[] = "AndroidManifest.xml";

namespace ChunkType {
constexpr quint16 document = 0x0003;
constexpr quint16 stringPool = 0x0001;
constexpr quint16 elementStart = 0x0102;
}  // namespace ChunkType

constexpr quint16 minElementHeaderSize = 16;
constexpr quint16 minAttributeSize = 20;
constexpr quint32 noIndex = 0xFFFFFFFF;
constexpr quint8 stringDataType = 3;

// The package attribute of the element start chunk at `chunk`, when the element is the
// manifest. `end` is the chunk end, which lies within the data.
std::optional<QString> findPackageAttribute(const LittleEndianBytes& bytes, quint64 chunk,
                                            quint64 end, const BinaryXmlStringPool& pool) {
    if (pool.isEmpty()) return std::nullopt;
    const quint64 header = chunk + bytes.u16(chunk + 2);
    if (header - chunk < minElementHeaderSize || header + 20 > end) return std::nullopt;

    const quint32 elementName = bytes.u32(header + 4);
    if (elementName >= pool.size() || pool.at(elementName) != QLatin1String("manifest")) {
        return std::nullopt;
    }
    const quint16 attributeStart = bytes.u16(header + 8);
    const quint16 attributeSize = bytes.u16(header + 10);
    const quint16 attributeCount = bytes.u16(header + 12);
    if (attributeSize < minAttributeSize) return std::nullopt;

    quint64 attribute = header + attributeStart;
    for (quint16 i = 0; i < attributeCount && attribute + minAttributeSize <= end;
         ++i, attribute += attributeSize) {
        const quint32 name = bytes.u32(attribute + 4);
        if (name >= pool.size() || pool.at(name) != QLatin1String("package")) continue;
        const quint32 rawValue = bytes.u32(attribute + 8);
        if (rawValue != noIndex && rawValue < pool.size()) return pool.at(rawValue);
        const quint32 data = bytes.u32(attribute + 16);
        if (bytes.u8(attribute + 15) == stringDataType && data < pool.size()) return pool.at(data);
    }
    return std::nullopt;
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZipErrorFinisher {
    void operator()(zip_error_t* error) const { zip_error_fini(error); }
};

QString zipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// Opens an archive over bytes that stay owned by the caller; nothing when they are no ZIP.
std::unique_ptr<zip_t, ZipCloser> openArchive(QByteArrayView bytes) {
    zip_error_t error;
    zip_error_init(&error);
    const std::unique_ptr<zip_error_t, ZipErrorFinisher> finisher(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) throw AppError(QStringLiteral("Cannot read ZIP archive: ") + zipErrorText(&error));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive) return std::unique_ptr<zip_t, ZipCloser>(archive);
    zip_source_free(source);
    if (zip_error_code_zip(&error) == ZIP_ER_NOZIP) return nullptr;
    throw AppError(QStringLiteral("Invalid ZIP archive: ") + zipErrorText(&error));
}

// The decompressed content of the entry with exactly this name, or nothing.
std::optional<QByteArray> readEntry(zip_t* archive, const char* name) {
    const zip_int64_t index = zip_name_locate(archive, name, ZIP_FL_ENC_RAW);
    if (index < 0) return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file) {
        throw AppError(QStringLiteral("Cannot open %1: ").arg(QLatin1String(name)) +
                       zipErrorText(zip_get_error(archive)));
    }
    // Grown as it is read: the size the archive declares is not trusted for an allocation.
    QByteArray content;
    char buffer[64 * 1024];
    zip_int64_t count = 0;
    while ((count = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
        content.append(buffer, count);
    if (count < 0) {
        throw AppError(QStringLiteral("Cannot read %1: ").arg(QLatin1String(name)) +
                       zipErrorText(zip_file_get_error(file.get())));
    }
    return content;
}

}  // namespace

QCoro::Task<std::optional<QString>> ApkInspector::readPackageName(QString path) const {
    if (!QFileInfo::exists(path)) co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    if (file.size() == 0) co_return std::nullopt;
    // Mapped rather than read: only the central directory and the manifest entry are touched.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped) throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    const auto archive = openArchive(QByteArrayView(mapped, file.size()));
    if (!archive) co_return std::nullopt;
    const std::optional<QByteArray> manifest = readEntry(archive.get(), manifestEntryName);
    if (!manifest || manifest->isEmpty()) co_return std::nullopt;
    co_return parseManifestPackage(*manifest);
}

std::optional<QString> ApkInspector::parseManifestPackage(QByteArrayView data) {
    const LittleEndianBytes bytes(data);
    if (bytes.size() < 8 || bytes.u16(0) != ChunkType::document) return std::nullopt;
    const quint64 documentEnd = bytes.u32(4);
    if (documentEnd == 0 || documentEnd > bytes.size()) return std::nullopt;

    BinaryXmlStringPool pool;
    quint64 chunk = bytes.u16(2);
    while (chunk + 8 <= documentEnd) {
        const quint16 type = bytes.u16(chunk);
        const quint16 headerSize = bytes.u16(chunk + 2);
        const quint32 chunkSize = bytes.u32(chunk + 4);
        if (headerSize < 8 || chunkSize < headerSize || chunk + chunkSize > documentEnd) break;
        const quint64 chunkEnd = chunk + chunkSize;

        if (type == ChunkType::stringPool) pool = BinaryXmlStringPool::read(bytes, chunk);
        if (type == ChunkType::elementStart) {
            auto package = findPackageAttribute(bytes, chunk, chunkEnd, pool);
            if (package && !package->isEmpty()) return package;
        }
        chunk = chunkEnd;
    }
    return std::nullopt;
}
