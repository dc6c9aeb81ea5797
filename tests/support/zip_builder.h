#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class FakeAdb;

// One entry of a test archive: a folder when the name ends with '/'.
struct ZipEntry {
    ZipEntry(QString name, QByteArray content = {}, std::optional<unsigned> unixMode = {})
        : name(std::move(name)), content(std::move(content)), unixMode(unixMode) {}

    QString name;
    QByteArray content;
    std::optional<unsigned> unixMode;  // stored as made on a unix system
};

// The bytes of a ZIP archive with these entries, in this order (deflated).
QByteArray makeZip(const QList<ZipEntry>& entries);

// The archive with the stored CRC-32 of one entry changed (in the local header and the central
// directory alike), so that its content no longer matches.
QByteArray withWrongCrc(const QByteArray& zip, const QString& entryName);

// The entries under `folder` (ending with '/') of a copy of `adb`: its program and its table.
QList<ZipEntry> fakeAdbEntries(const QString& folder, const FakeAdb& adb);

// A platform-tools-shaped archive whose adb is a fake adb that answers `version` (with the
// marker in its output) and fails every other command.
QByteArray makePlatformToolsZip(const QByteArray& adbMarker = "first",
                                const QList<ZipEntry>& extra = {});
