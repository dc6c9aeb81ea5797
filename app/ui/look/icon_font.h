#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "core/icon.h"

class QPainter;

// The outline icon font (Lucide) behind the Icon meanings. Loaded from the asset folder's
// fonts/lucide.ttf, which the build cuts down to these icons and whose code points it compiles
// in (lucide_icons.txt); without the font icons are left blank.
namespace IconFont {
// Safe to call more than once.
void load(const QString& assetFolder);
bool available();
QFont font(int size);
// The glyph's text, empty when the font is not available.
QString glyph(Icon icon);
// Draws the icon centred in `box` at `size` units.
void paint(QPainter& painter, Icon icon, const QRectF& box, int size, const QColor& colour);
}  // namespace IconFont
