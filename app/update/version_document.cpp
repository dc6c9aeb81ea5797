#include "update/version_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QStringDecoder>

namespace {

struct MediaType {
    QByteArray type;                    // lower case, e.g. "application/json"
    std::optional<QByteArray> charset;  // as named, quotes removed
};

QByteArray unquoted(QByteArray value) {
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

MediaType parseMediaType(QByteArrayView contentType) {
    const QList<QByteArray> pieces = contentType.toByteArray().split(';');
    MediaType media{pieces.first().trimmed().toLower(), std::nullopt};
    for (qsizetype i = 1; i < pieces.size() && !media.charset; ++i) {
        const QByteArray& parameter = pieces.at(i);
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") continue;
        media.charset = unquoted(parameter.mid(equals + 1).trimmed());
    }
    return media;
}

// Nothing when the charset is unknown or the bytes are not valid in it.
std::optional<QString> decodeBody(QByteArrayView body, QByteArrayView contentType) {
    const MediaType media = parseMediaType(contentType);
    QStringDecoder decoder;
    if (media.charset) {
        decoder = QStringDecoder(media.charset->constData(), QStringDecoder::Flag::Stateless);
    } else if (media.type == "application/json") {
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    } else {
        decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
    }
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return text;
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
    const std::optional<QString> text = decodeBody(body, contentType);
    if (!text) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject document = json.object();
    const auto version = stringMember(document, QStringLiteral("version"));
    const auto downloadUrl = stringMember(document, QStringLiteral("download_url"));
    const auto releaseNotes = stringMember(document, QStringLiteral("release_notes"));
    if (!version || !downloadUrl || !releaseNotes) return std::nullopt;
    return UpdateInfo{*version, *downloadUrl, *releaseNotes, false};
}
