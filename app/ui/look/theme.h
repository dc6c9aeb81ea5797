#pragma once

#include <QPalette>
#include <QString>

// The application's one light look. Applied to the whole application, so that dialogs and
// anything drawn by the toolkit follow it whatever the system's dark-mode setting.
namespace Theme {
// Installs style and palette: all a page without text needs.
void applyStyle();
// Loads the fonts from `assetFolder` and makes the text style's body the default font. Reading
// the fonts is the costly part of the look, so it can wait until text is to be shown. Safe to
// call more than once.
void applyFonts(const QString& assetFolder);
// Both.
void apply(const QString& assetFolder);
QPalette palette();
}  // namespace Theme
