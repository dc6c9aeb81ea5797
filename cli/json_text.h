#pragma once

#include <QJsonValue>
#include <QString>

// A JSON value as text, on one line: a string comes quoted, with control characters escaped.
QString jsonText(const QJsonValue& value);
