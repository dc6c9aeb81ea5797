/*
 * Registers the font files and answers which family the texts should use. load() sets one flag
 * that family() reads on each call, so a font made before load() keeps the system face.
 */
#include "ui/look/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace {
const QString outfit = QStringLiteral("Outfit");
// The weights of the text styles: regular 400, medium 500, semi-bold 600, bold 700.
const QStringList usedWeights = {
    QStringLiteral("Outfit-Regular.ttf"), QStringLiteral("Outfit-Medium.ttf"),
    QStringLiteral("Outfit-SemiBold.ttf"), QStringLiteral("Outfit-Bold.ttf")};
bool g_outfitLoaded = false;
}  // namespace

namespace AppFonts {

void load(const QString& assetFolder) {
    // Returns early only after a success; a call that registered nothing can be repeated.
    if (g_outfitLoaded) return;
    const QDir fonts(assetFolder + QStringLiteral("/fonts"));
    for (const QString& file : usedWeights) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        // One registered weight is enough to set the flag, so a missing file does not send the
        // texts back to the system face.
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(outfit)) {
            g_outfitLoaded = true;
        }
    }
}

QString family() {
    if (g_outfitLoaded) return outfit;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

bool outfitLoaded() { return g_outfitLoaded; }

QFont monospace(int size, int weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace AppFonts
