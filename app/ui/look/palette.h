#pragma once

#include <QColor>

// Every colour the screens use, by name. Opaque sRGB.
namespace Palette {
inline constexpr QRgb brand = 0xFF3D8A5A;
inline constexpr QRgb onBrand = 0xFFFFFFFF;
inline constexpr QRgb brandSoft = 0xFFC8F0D8;
inline constexpr QRgb onBrandSoft = 0xFF4D9B6A;
inline constexpr QRgb textPrimary = 0xFF1A1918;
inline constexpr QRgb textSecondary = 0xFF6D6C6A;
inline constexpr QRgb textMuted = 0xFF9C9B99;
inline constexpr QRgb border = 0xFFE5E4E1;
inline constexpr QRgb borderStrong = 0xFFD1D0CD;
inline constexpr QRgb background = 0xFFF5F4F1;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb surfaceAlt = 0xFFFAFAF8;
inline constexpr QRgb danger = 0xFFEF4444;
inline constexpr QRgb dangerSoft = 0xFFFEE2E2;
inline constexpr QRgb warning = 0xFFF59E0B;
inline constexpr QRgb warningSoft = 0xFFFEF3C7;
inline constexpr QRgb positive = 0xFF22C55E;
inline constexpr QRgb info = 0xFF06B6D4;

// A palette colour at the given opacity (0..1), for tints and translucent borders.
inline QColor withOpacity(QRgb colour, qreal opacity) {
    QColor result = QColor::fromRgb(colour);
    result.setAlphaF(float(opacity));
    return result;
}
}  // namespace Palette
