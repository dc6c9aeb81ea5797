#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The application's shipped assets. Keys are written as the bundle names them,
// "assets/<path>"; the leading "assets/" is the asset folder itself.
class AssetBundle {
public:
    explicit AssetBundle(QString assetFolder);

    // Raises AppError when the asset is missing or cannot be read.
    QCoro::Task<QByteArray> load(QString key);

private:
    QString pathOf(const QString& key) const;

    QString m_assetFolder;
};
