#include "ui/look/icon_font.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

struct LoadedFont {
    QString family;
    QHash<QString, char32_t> codepoints;
};

LoadedFont& loaded() {
    static LoadedFont font;
    return font;
}

QString lucideName(Icon icon) {
    switch (icon) {
        case Icon::product:
            return QStringLiteral("shield-check");
        case Icon::forward:
            return QStringLiteral("arrow-right");
        case Icon::check:
            return QStringLiteral("check");
        case Icon::refresh:
            return QStringLiteral("refresh-cw");
        case Icon::phone:
            return QStringLiteral("smartphone");
        case Icon::wireless:
            return QStringLiteral("wifi");
        case Icon::info:
            return QStringLiteral("info");
        case Icon::warning:
            return QStringLiteral("triangle-alert");
        case Icon::chevronDown:
            return QStringLiteral("chevron-down");
        case Icon::chevronUp:
            return QStringLiteral("chevron-up");
        case Icon::autoProvision:
            return QStringLiteral("wand-sparkles");
        case Icon::noDevice:
            return QStringLiteral("unplug");
        case Icon::alert:
            return QStringLiteral("circle-alert");
        case Icon::adbMissing:
            return QStringLiteral("square-terminal");
        case Icon::download:
            return QStringLiteral("download");
        case Icon::extract:
            return QStringLiteral("package-open");
        case Icon::deviceAdmin:
            return QStringLiteral("shield-user");
        case Icon::checkCircle:
            return QStringLiteral("circle-check");
        case Icon::crossCircle:
            return QStringLiteral("circle-x");
        case Icon::copy:
            return QStringLiteral("copy");
        case Icon::folder:
            return QStringLiteral("folder-open");
    }
    return {};
}

QHash<QString, char32_t> readCodepoints(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QHash<QString, char32_t> codepoints;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const int codepoint = it.value().toInt();
        if (codepoint > 0) codepoints.insert(it.key(), char32_t(codepoint));
    }
    return codepoints;
}

}  // namespace

namespace IconFont {

void load(const QString& assetFolder) {
    LoadedFont& font = loaded();
    if (!font.family.isEmpty()) return;
    QHash<QString, char32_t> codepoints =
        readCodepoints(assetFolder + QStringLiteral("/fonts/lucide-codepoints.json"));
    if (codepoints.isEmpty()) return;
    const int id =
        QFontDatabase::addApplicationFont(assetFolder + QStringLiteral("/fonts/lucide.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return;
    font.family = families.first();
    font.codepoints = std::move(codepoints);
}

bool available() { return !loaded().family.isEmpty(); }

QFont font(int size) {
    QFont font(loaded().family);
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString glyph(Icon icon) {
    const auto it = loaded().codepoints.constFind(lucideName(icon));
    if (it == loaded().codepoints.cend()) return {};
    const char32_t codepoint = it.value();
    return QString::fromUcs4(&codepoint, 1);
}

void paint(QPainter& painter, Icon icon, const QRectF& box, int size, const QColor& colour) {
    const QString text = glyph(icon);
    if (text.isEmpty()) return;
    painter.save();
    painter.setFont(font(size));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

}  // namespace IconFont
