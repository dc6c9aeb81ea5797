/*
 * Writes the entries into a ZIP archive through libzip, which queues them in the loop and produces
 * the file only in zip_close. A failure at any step discards the archive handle and ends in an
 * exception that names the path.
 */
#include "apk_archive_writer.h"

#include <zip.h>

#include <QFile>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& path, const char* reason) {
    throw std::runtime_error(QFile::encodeName(path).toStdString() + ": " + reason);
}

}  // namespace

void writeApk(const QString& path, const QList<ApkEntry>& entries) {
    int errorCode = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) fail(path, "cannot create the archive");
    for (const ApkEntry& entry : entries) {
        // libzip reads the buffers only in zip_close, so they must outlive the loop: the
        // entries' own QByteArrays do.
        zip_source_t* source = zip_source_buffer(archive, entry.content.constData(),
                                                 zip_uint64_t(entry.content.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, entry.name.toUtf8().constData(),
                                                        source, ZIP_FL_ENC_UTF_8)
                                         : -1;
        // A successful zip_file_add takes over the source; after a failure it is still ours to
        // free. Freeing a null source does nothing.
        if (index < 0) {
            zip_source_free(source);
            // Copied first, because the text belongs to the archive that zip_discard frees.
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            fail(path, reason.c_str());
        }
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // Only a successful close frees the handle, so a failed one still needs zip_discard.
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        fail(path, reason.c_str());
    }
}
