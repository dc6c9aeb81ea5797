/*
 * Writes APK archives from given entries, or from a generated manifest alone, at paths that last
 * as long as the folder object.
 */
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "agent_manifest.h"
#include "apk_archive_writer.h"

// APK files written into a temporary folder for one test.
class TestApkFolder {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString write(const QString& name, const QList<ApkEntry>& entries) const {
        writeApk(path(name), entries);
        return path(name);
    }

    QString writeAgent(const QString& name, const QString& packageName) const {
        // For `com.a` the second argument is `com.a.receiver.Receiver`.
        return write(name, {{QStringLiteral("AndroidManifest.xml"),
                             agentManifest(packageName, packageName + ".receiver.Receiver")}});
    }

private:
    QTemporaryDir m_dir;
};
