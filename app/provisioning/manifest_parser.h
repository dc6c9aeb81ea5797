#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Decodes a compiled Android manifest (binary XML) just far enough to find the `package`
// attribute of the `manifest` element. Every structural fault gives nothing, except a string
// pool header beyond the end of the data, which raises std::out_of_range.
std::optional<QString> parseManifestPackage(QByteArrayView bytes);
