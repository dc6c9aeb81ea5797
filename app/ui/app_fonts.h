#pragma once

#include <QString>

// The application's typeface. Outfit is loaded from the asset folder's fonts; without it every
// text falls back to the system's sans-serif face and the tool works on.
namespace AppFonts {
// Registers fonts/Outfit-*.ttf under `assetFolder`. Safe to call more than once.
void load(const QString& assetFolder);
// "Outfit" once loaded, else the system's sans-serif family.
QString family();
bool outfitLoaded();
}  // namespace AppFonts
