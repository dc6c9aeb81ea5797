#include "provisioning/zip_entry_reader.h"

#include <zip.h>

#include <memory>

#include "core/app_error.h"

namespace {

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

std::optional<QByteArray> readZipEntry(QByteArrayView archive, const char* name) {
    const auto opened = openArchive(archive);
    if (!opened) return std::nullopt;
    return readEntry(opened.get(), name);
}
