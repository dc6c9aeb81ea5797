/*
 * Turns an asset key into a path below the asset folder and reads that file whole; load() never
 * suspends, so the read happens on the calling thread.
 */
#include "core/asset_bundle.h"

#include <QFile>

#include "core/app_error.h"

AssetBundle::AssetBundle(QString assetFolder) : m_assetFolder(std::move(assetFolder)) {}

QCoro::Task<QByteArray> AssetBundle::load(QString key) {
    QFile file(pathOf(key));
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Unable to load asset %1: %2").arg(key, file.errorString()));
    }
    co_return file.readAll();
}

QString AssetBundle::pathOf(const QString& key) const {
    static const QString prefix = QStringLiteral("assets/");
    // With or without the prefix, "assets/img/a.png" and "img/a.png" name the same file.
    const QString relative = key.startsWith(prefix) ? key.mid(prefix.size()) : key;
    return m_assetFolder + u'/' + relative;
}
