#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct ApkEntry {
    QString name;
    QByteArray content;
    bool stored = false;  // kept uncompressed instead of deflated
};

// Writes a ZIP archive with the entries in the given order. Raises std::runtime_error.
void writeApk(const QString& path, const QList<ApkEntry>& entries);
