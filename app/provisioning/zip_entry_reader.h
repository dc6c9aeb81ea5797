#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

// Reads one entry of a ZIP archive held in memory: the decompressed content of the entry named
// exactly `name`, or nothing when the bytes are no ZIP archive or hold no such entry. Raises
// AppError when the archive is damaged or the entry cannot be read.
using ZipEntryReader =
    std::function<std::optional<QByteArray>(QByteArrayView archive, const char* name)>;

// The reader on libzip.
std::optional<QByteArray> readZipEntry(QByteArrayView archive, const char* name);
