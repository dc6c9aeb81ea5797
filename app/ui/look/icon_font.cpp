/*
 * Loads the icon font once and draws single glyphs from it as text. The family name is the only
 * state: while it is empty, available() is false, glyph() returns an empty string and paint()
 * draws nothing.
 */
#include "ui/look/icon_font.h"

#include <QFontDatabase>
#include <QPainter>

#include "ui/look/lucide_codepoints.h"

namespace {

// The registered family; empty until the font is loaded.
QString& loadedFamily() {
    static QString family;
    return family;
}

}  // namespace

namespace IconFont {

void load(const QString& assetFolder) {
    QString& family = loadedFamily();
    if (!family.isEmpty()) return;
    const int id =
        QFontDatabase::addApplicationFont(assetFolder + QStringLiteral("/fonts/lucide.ttf"));
    // A failed registration gives an id of -1, for which Qt returns no families, so the name stays
    // empty and a later call tries again.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.first();
}

bool available() { return !loadedFamily().isEmpty(); }

QFont font(int size) {
    QFont font(loadedFamily());
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString glyph(Icon icon) {
    if (!available()) return {};
    const char32_t codepoint = lucideCodepoint(icon);
    return QString::fromUcs4(&codepoint, 1);
}

void paint(QPainter& painter, Icon icon, const QRectF& box, int size, const QColor& colour) {
    const QString text = glyph(icon);
    if (text.isEmpty()) return;
    // Callers go on painting with the same painter: TextButton draws its label right after the
    // icon and relies on its own font still being set.
    painter.save();
    painter.setFont(font(size));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

}  // namespace IconFont
