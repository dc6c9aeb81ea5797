/*
 * Builds ZIP archives for tests by letting libzip write a file in a temporary folder and reading
 * its bytes back. makeZip does the writing; makePlatformToolsZip feeds it a folder entry, the
 * files of a fake adb and a notice, while withWrongCrc alters the bytes of a finished archive.
 * Failures reported by libzip end in a std::runtime_error, so a test never goes on with half an
 * archive.
 */
#include "zip_builder.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

#include "fake_adb.h"

QByteArray makeZip(const QList<ZipEntry>& entries) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("archive.zip").toUtf8();
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open failed");
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer when the archive is closed, so it gets its own copy.
            void* copy = malloc(std::max<qsizetype>(entry.content.size(), 1));
            memcpy(copy, entry.content.constData(), entry.content.size());
            // The last argument hands the buffer over: libzip releases it with free(), which is
            // why it comes from malloc().
            zip_source_t* source = zip_source_buffer(archive, copy, entry.content.size(), 1);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) throw std::runtime_error(zip_strerror(archive));
        // The upper 16 bits of the external attributes hold the Unix mode, file type included:
        // 0755 on a file becomes 0100755 before the shift, and on a folder 040755.
        if (entry.unixMode) {
            zip_file_set_external_attributes(
                archive, index, 0, ZIP_OPSYS_UNIX,
                (*entry.unixMode | (entry.name.endsWith('/') ? 040000u : 0100000u)) << 16);
        }
    }
    // Nothing is complete on disk until this call, so the file is read back only afterwards.
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray withWrongCrc(const QByteArray& zip, const QString& entryName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) throw std::runtime_error("not an archive");
    zip_stat_t stat;
    const bool found = zip_stat(archive, entryName.toUtf8().constData(), 0, &stat) == 0 &&
                       (stat.valid & ZIP_STAT_CRC);
    // `stat` is a filled-in copy, so its CRC can still be used once the archive is gone.
    zip_discard(archive);
    if (!found) throw std::runtime_error("no such entry");

    const auto littleEndian = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        // ZIP stores numbers lowest byte first: 0x11223344 becomes 44 33 22 11.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    QByteArray patched = zip;
    // replace() changes every occurrence, which reaches both headers in one call; the complement
    // differs in every bit, so it can't equal the old value.
    patched.replace(littleEndian(stat.crc), littleEndian(~stat.crc));
    return patched;
}

QList<ZipEntry> fakeAdbEntries(const QString& folder, const FakeAdb& adb) {
    QList<ZipEntry> entries;
    for (const auto& [name, content] : adb.files()) {
        const bool program = QFileInfo(adb.path()).fileName() == name;
        entries.append({folder + name, content, program ? 0755u : 0644u});
    }
    return entries;
}

QByteArray makePlatformToolsZip(const QByteArray& adbMarker, const QList<ZipEntry>& extra) {
    FakeAdb adb;
    adb.on({}, {.exitCode = 1});
    adb.on({"version"}, {.stdOut = "Android Debug Bridge version 1.0.41 " + adbMarker + "\n"});
    QList<ZipEntry> entries{{"platform-tools/", {}, 0755u}};
    entries += fakeAdbEntries(QStringLiteral("platform-tools/"), adb);
    entries.append({"platform-tools/NOTICE.txt", "notice " + adbMarker, 0644u});
    return makeZip(entries + extra);
}
