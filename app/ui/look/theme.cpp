/*
 * Sets the look of the whole application in one pass: fonts are loaded first, then style, palette
 * and default font are installed. The palette is built anew on each call from the constants of
 * Palette and keeps no state, so a colour is changed there and not here.
 */
#include "ui/look/theme.h"

#include <QApplication>
#include <QStyleFactory>

#include "ui/look/app_fonts.h"
#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace Theme {

// Active and Inactive get identical colours, so a window does not change its look when it loses
// the focus. Disabled is filled separately below.
QPalette palette() {
    const auto colour = [](QRgb rgb) { return QColor::fromRgb(rgb); };
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, colour(Palette::background));
        palette.setColor(group, QPalette::WindowText, colour(Palette::textPrimary));
        palette.setColor(group, QPalette::Base, colour(Palette::surface));
        palette.setColor(group, QPalette::AlternateBase, colour(Palette::surfaceAlt));
        palette.setColor(group, QPalette::Text, colour(Palette::textPrimary));
        palette.setColor(group, QPalette::PlaceholderText, colour(Palette::textMuted));
        palette.setColor(group, QPalette::Button, colour(Palette::surface));
        palette.setColor(group, QPalette::ButtonText, colour(Palette::textSecondary));
        palette.setColor(group, QPalette::Highlight, colour(Palette::brand));
        palette.setColor(group, QPalette::HighlightedText, colour(Palette::onBrand));
        palette.setColor(group, QPalette::Link, colour(Palette::brand));
        palette.setColor(group, QPalette::ToolTipBase, colour(Palette::surface));
        palette.setColor(group, QPalette::ToolTipText, colour(Palette::textPrimary));
        palette.setColor(group, QPalette::Light, colour(Palette::surface));
        palette.setColor(group, QPalette::Midlight, colour(Palette::surfaceAlt));
        palette.setColor(group, QPalette::Mid, colour(Palette::border));
        palette.setColor(group, QPalette::Dark, colour(Palette::borderStrong));
        palette.setColor(group, QPalette::Shadow, colour(Palette::textMuted));
    }
    // Six roles are set for disabled widgets: three backgrounds here and three text roles in the
    // loop. A disabled button is filled with the border colour, which sets it apart from an
    // enabled one on the surface colour.
    palette.setColor(QPalette::Disabled, QPalette::Window, colour(Palette::background));
    palette.setColor(QPalette::Disabled, QPalette::Base, colour(Palette::surface));
    palette.setColor(QPalette::Disabled, QPalette::Button, colour(Palette::border));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colour(Palette::textMuted));
    }
    return palette;
}

void apply(const QString& assetFolder) {
    // Loading comes before the first use of TextStyle below, whose font takes its family from what
    // is available by then.
    AppFonts::load(assetFolder);
    IconFont::load(assetFolder);
    // Fusion draws the same on every system and takes its colours from our palette only.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Set after the style, because installing a style can reset the application's palette.
    QApplication::setPalette(palette());
    QApplication::setFont(TextStyle::body.font());
}

}  // namespace Theme
