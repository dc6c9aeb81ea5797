#include "cli/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

QString jsonText(const QJsonValue& value) {
    // A document holds only arrays and objects: the value is written inside an array of one.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
