#pragma once

#include <QFont>
#include <QString>

// The application's typeface. Outfit is loaded from the asset folder's fonts; without it every
// text falls back to the system's sans-serif face and the tool works on.
namespace AppFonts {
// Registers the Outfit weights the text styles use (400, 500, 600 and 700) from fonts/ under
// `assetFolder`; each weight registered costs start-up time. Safe to call more than once.
void load(const QString& assetFolder);
// "Outfit" once loaded, else the system's sans-serif family.
QString family();
bool outfitLoaded();
// The platform's monospace face, for values the technician reads or copies character by
// character.
QFont monospace(int size, int weight);
}  // namespace AppFonts
