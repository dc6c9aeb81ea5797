#include "update/version_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QStringDecoder>
#include <algorithm>

namespace {

struct MediaType {
    bool isJson = false;                // application/json, in any letter case
    std::optional<QByteArray> charset;  // as named, quotes removed
};

// Whether `text` is `lowerCase` but for the letter case of ASCII letters.
bool equalsIgnoringAsciiCase(QByteArrayView text, QByteArrayView lowerCase) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(),
                      [&](char a, char b) { return lower(a) == b; });
}

QByteArrayView unquoted(QByteArrayView value) {
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        return value.sliced(1, value.size() - 2);
    }
    return value;
}

// Reads the type and the first charset parameter in place; only a named charset is copied.
MediaType parseMediaType(QByteArrayView contentType) {
    qsizetype end = contentType.indexOf(';');
    const QByteArrayView type = end < 0 ? contentType : contentType.first(end);
    MediaType media{equalsIgnoringAsciiCase(type.trimmed(), "application/json"), std::nullopt};
    while (end >= 0 && !media.charset) {
        const qsizetype start = end + 1;
        end = contentType.indexOf(';', start);
        const QByteArrayView parameter =
            contentType.sliced(start, (end < 0 ? contentType.size() : end) - start);
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || !equalsIgnoringAsciiCase(parameter.first(equals).trimmed(), "charset")) {
            continue;
        }
        media.charset = unquoted(parameter.sliced(equals + 1).trimmed()).toByteArray();
    }
    return media;
}

// The body as UTF-8 for the JSON parser, decoded by its Content-Type; nothing when the charset
// is unknown or the bytes are not valid in it. An initial byte-order mark is dropped.
std::optional<QByteArray> utf8Body(QByteArrayView body, QByteArrayView contentType) {
    const MediaType media = parseMediaType(contentType);
    if (!media.charset && media.isJson) {
        // Already UTF-8: checked and handed on as it is, not decoded and encoded again.
        if (!body.isValidUtf8()) return std::nullopt;
        if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
        return QByteArray::fromRawData(body.data(), body.size());
    }
    QStringDecoder decoder =
        media.charset ? QStringDecoder(media.charset->constData(), QStringDecoder::Flag::Stateless)
                      : QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    const QString text = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return text.toUtf8();
}

// An absent or null member reads as empty text; any type but string makes the document unusable.
std::optional<QString> stringMember(const QJsonObject& document, const QString& name) {
    const QJsonValue value = document.value(name);
    if (value.isUndefined() || value.isNull()) return QString();
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

}  // namespace

std::optional<UpdateInfo> parseVersionDocument(QByteArrayView body, QByteArrayView contentType) {
    const std::optional<QByteArray> utf8 = utf8Body(body, contentType);
    if (!utf8) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(*utf8, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject document = json.object();
    const auto version = stringMember(document, QStringLiteral("version"));
    const auto downloadUrl = stringMember(document, QStringLiteral("download_url"));
    const auto releaseNotes = stringMember(document, QStringLiteral("release_notes"));
    if (!version || !downloadUrl || !releaseNotes) return std::nullopt;
    return UpdateInfo{*version, *downloadUrl, *releaseNotes, false};
}
